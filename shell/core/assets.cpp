#include "assets.hpp"

#include <algorithm>

#include "brotli_codec.hpp"
#include "digest.hpp"
#include "uri.hpp"

namespace velorane {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> assetCandidates(std::string_view urlPath) {
  std::size_t cut = urlPath.find_first_of("?#");
  if (cut != std::string_view::npos) urlPath = urlPath.substr(0, cut);
  std::optional<std::string> decoded = percentDecode(urlPath);
  if (!decoded) return {};
  std::string path = std::move(*decoded);
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

AssetSet::AssetSet(std::vector<EmbeddedAsset> entries, std::vector<std::string> scriptHashes)
    : scriptHashes_(std::move(scriptHashes)) {
  for (const EmbeddedAsset& e : entries) {
    if (e.path == nullptr) continue;
    entries_.emplace(e.path, e);
  }
}

std::optional<std::string> AssetSet::resolve(std::string_view urlPath) const {
  for (const std::string& candidate : assetCandidates(urlPath)) {
    if (entries_.count(candidate) != 0) return candidate;
  }
  return std::nullopt;
}

std::optional<ServedAsset> AssetSet::serve(std::string_view urlPath) const {
  for (const std::string& candidate : assetCandidates(urlPath)) {
    auto it = entries_.find(candidate);
    if (it == entries_.end()) continue;
    std::optional<Bytes> body = brotliDecompress(it->second.data, it->second.size);
    if (!body) continue;
    return ServedAsset{candidate, contentTypeFor(candidate), std::move(*body)};
  }
  return std::nullopt;
}

std::string contentTypeFor(std::string_view path) {
  if (endsWith(path, ".html")) return "text/html";
  if (endsWith(path, ".js")) return "text/javascript";
  if (endsWith(path, ".css")) return "text/css";
  if (endsWith(path, ".png")) return "image/png";
  if (endsWith(path, ".json")) return "application/json";
  if (endsWith(path, ".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

std::string scriptHash(const Bytes& decompressed) {
  std::array<std::uint8_t, 32> digest = sha256(decompressed.data(), decompressed.size());
  return "'sha256-" + base64Encode(digest.data(), digest.size()) + "'";
}

std::vector<std::string> scriptHashesOf(std::vector<std::pair<std::string, Bytes>> files) {
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const auto& f) { return !endsWith(f.first, ".js"); }),
              files.end());
  // std::string compares through char_traits<char>, i.e. as unsigned bytes.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> hashes;
  hashes.reserve(files.size());
  for (const auto& f : files) hashes.push_back(scriptHash(f.second));
  return hashes;
}

}  // namespace velorane
