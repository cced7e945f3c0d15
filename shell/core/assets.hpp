#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes.hpp"

namespace velorane {

// One interface file as packed into the executable: a complete Brotli stream of its bytes.
struct EmbeddedAsset {
  const char* path;  // with the leading '/', e.g. "/index.html"
  const std::uint8_t* data;
  std::size_t size;
};

// What one request is answered with: the stored path that matched, its type and the
// bytes decompressed for this request.
struct ServedAsset {
  std::string path;
  std::string contentType;
  Bytes body;
};

class AssetSet {
 public:
  // The entries refer to static data; the set keeps no copy of the compressed bytes.
  // When two entries share a path the first one is kept.
  AssetSet(std::vector<EmbeddedAsset> entries, std::vector<std::string> scriptHashes);

  // urlPath: the path, query and fragment of the request URL ("", "/", "/a.css#x",
  // "?restored=1"). Decompresses on every call; a stream that does not decompress counts
  // as missing, so the lookup moves on to the next candidate. nullopt: not found.
  std::optional<ServedAsset> serve(std::string_view urlPath) const;

  // The stored path the lookup rules pick, without decompressing anything.
  std::optional<std::string> resolve(std::string_view urlPath) const;

  std::size_t size() const { return entries_.size(); }
  const std::vector<std::string>& scriptHashes() const { return scriptHashes_; }

 private:
  std::map<std::string, EmbeddedAsset> entries_;
  std::vector<std::string> scriptHashes_;
};

// The stored paths to try for a request, in order (each with its leading '/').
// Empty when the path's percent-encoding is malformed.
std::vector<std::string> assetCandidates(std::string_view urlPath);

// By extension: .html text/html, .js text/javascript, .css text/css, .png image/png,
// .json application/json, .svg image/svg+xml, anything else application/octet-stream.
std::string contentTypeFor(std::string_view path);

// "'sha256-<Base64 of the SHA-256 of the bytes>'", the form a content security policy takes.
std::string scriptHash(const Bytes& decompressed);

// The hashes of the script files (".js") among the given (path, decompressed bytes),
// ordered by the paths' bytes ascending.
std::vector<std::string> scriptHashesOf(std::vector<std::pair<std::string, Bytes>> files);

}  // namespace velorane
