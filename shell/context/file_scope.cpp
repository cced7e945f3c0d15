#include "file_scope.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "permissions.hpp"

namespace velorane {
namespace fs = std::filesystem;
namespace {

// The folder as the checks will see it: links resolved, generic separators, no trailing '/'.
std::string canonicalFolder(const fs::path& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(dir, ec);
  if (ec) resolved = dir.lexically_normal();
  std::string s = resolved.generic_u8string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// "$APPDATA/**" -> "<escaped folder>/**"; nullopt for an unknown variable or an empty folder.
std::optional<std::string> substitute(const std::string& pattern,
                                      const std::vector<std::pair<std::string, std::string>>& vars) {
  for (const auto& [name, folder] : vars) {
    if (pattern.compare(0, name.size(), name) != 0) continue;
    std::string rest = pattern.substr(name.size());
    if (!rest.empty() && rest.front() != '/') continue;  // "$APPLOG" must not match "$APPLOGS"
    if (folder.empty()) return std::nullopt;
    return escapeGlob(folder) + rest;
  }
  return std::nullopt;
}

}  // namespace

FileScope::FileScope(const AppDirs& dirs, Platform platform)
    : FileScope(fsScopeAllowPatterns(), fsScopeDenyPatterns(platform), dirs, platform) {}

FileScope::FileScope(const std::vector<std::string>& allowPatterns,
                     const std::vector<std::string>& denyPatterns, const AppDirs& dirs,
                     Platform platform)
    : caseInsensitive_(platform == Platform::Windows),
      bases_{{BaseFolder::AppConfig, fs::u8path(canonicalFolder(dirs.appConfig))},
             {BaseFolder::AppData, fs::u8path(canonicalFolder(dirs.appData))},
             {BaseFolder::AppLocalData, fs::u8path(canonicalFolder(dirs.appLocalData))},
             {BaseFolder::AppCache, fs::u8path(canonicalFolder(dirs.appCache))},
             {BaseFolder::AppLog, fs::u8path(canonicalFolder(dirs.appLog))}} {
  // Each variable stands for its folder as resolved now, escaped so that glob characters
  // in a folder name stay literal.
  const std::vector<std::pair<std::string, std::string>> vars = {
      {"$APPLOCALDATA", canonicalFolder(dirs.appLocalData)},
      {"$APPCONFIG", canonicalFolder(dirs.appConfig)},
      {"$APPCACHE", canonicalFolder(dirs.appCache)},
      {"$APPDATA", canonicalFolder(dirs.appData)},
      {"$APPLOG", canonicalFolder(dirs.appLog)},
  };
  for (const std::string& p : allowPatterns) {
    if (auto s = substitute(p, vars)) allow_.emplace_back(*s, caseInsensitive_);
  }
  for (const std::string& p : denyPatterns) {
    if (auto s = substitute(p, vars)) deny_.emplace_back(*s, caseInsensitive_);
  }
}

FileScope::Resolved FileScope::resolve(const fs::path& requested, std::optional<BaseFolder> base) const {
  const std::string given = requested.u8string();
  if (given.empty()) return {{}, "missing file path"};
  const std::string refused = "forbidden path: " + given;
  if (given.find('\0') != std::string::npos) return {{}, refused};
  fs::path absolute = requested;
  if (!requested.is_absolute()) {
    // Only a path relative to a base folder is joined to it. One that names a drive or
    // starts at a root without being absolute (Windows) would depend on the process's
    // current folders, and so would a plain relative path without a base.
    if (!base || requested.has_root_name() || requested.has_root_directory()) return {{}, refused};
    const fs::path& folder = bases_.at(*base);
    if (folder.empty()) return {{}, refused};
    absolute = folder / requested;
  }
  std::error_code ec;
  // Lexical first: the ".." of the request is taken on the text, and the file operation
  // uses the same resolved text, so both agree on which file is meant.
  fs::path resolved = fs::weakly_canonical(absolute.lexically_normal(), ec);
  if (ec) return {{}, "forbidden path: " + given};
  std::string s = resolved.generic_u8string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return {std::move(s), {}};
}

PathDecision FileScope::authorize(const fs::path& requested, std::optional<BaseFolder> base) const {
  Resolved r = resolve(requested, base);
  if (!r.error.empty()) return {{}, r.error};
  const std::string refused = "forbidden path: " + requested.u8string();
  auto hit = [&r](const GlobPattern& g) { return g.matches(r.path); };
  if (std::any_of(deny_.begin(), deny_.end(), hit)) return {{}, refused};
  bool allowed = std::any_of(allow_.begin(), allow_.end(), hit);
  if (!allowed) {
    std::lock_guard<std::mutex> lock(runtimeMutex_);
    allowed = std::any_of(runtimeAllowed_.begin(), runtimeAllowed_.end(), hit);
  }
  if (!allowed) return {{}, refused};
  return {fs::u8path(r.path), {}};
}

std::optional<std::string> FileScope::check(const fs::path& requested, std::optional<BaseFolder> base) const {
  PathDecision d = authorize(requested, base);
  if (d.ok()) return std::nullopt;
  return d.error;
}

std::optional<std::string> FileScope::grant(const fs::path& picked) {
  Resolved r = resolve(picked, std::nullopt);
  if (!r.error.empty()) return r.error;
  GlobPattern exact(escapeGlob(r.path), caseInsensitive_);
  std::lock_guard<std::mutex> lock(runtimeMutex_);
  bool known = std::any_of(runtimeAllowed_.begin(), runtimeAllowed_.end(),
                           [&exact](const GlobPattern& g) { return g.text() == exact.text(); });
  if (!known) runtimeAllowed_.push_back(std::move(exact));
  return std::nullopt;
}

std::vector<std::string> FileScope::allowPatterns() const {
  std::vector<std::string> out;
  for (const auto& g : allow_) out.push_back(g.text());
  return out;
}

std::vector<std::string> FileScope::denyPatterns() const {
  std::vector<std::string> out;
  for (const auto& g : deny_) out.push_back(g.text());
  return out;
}

}  // namespace velorane
