#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_dirs.hpp"
#include "core/authority.hpp"
#include "glob.hpp"

namespace velorane {

// The paths the file commands may touch: the global allow and deny patterns over the
// application folders, plus the exact paths picked in dialogs during this run.
//
// A requested path is made absolute (a relative one only by joining it to the base folder
// it names), normalised ("." and ".." and repeated separators), and its existing part is
// resolved through symbolic links before any pattern is tried, so neither ".." nor a link
// can step out of a scope. The file operation then acts on that resolved path without
// following any link (core/file_io.hpp), so a link put in place after the check leads
// nowhere. Deny wins over allow and over the run-time grants.
class FileScope : public PathScope {
 public:
  // The compiled global scope of the file service for this platform.
  explicit FileScope(const AppDirs& dirs, Platform platform = hostPlatform());
  // Patterns beginning with $APPCONFIG, $APPDATA, $APPLOCALDATA, $APPCACHE or $APPLOG;
  // a pattern whose folder is unknown is left out.
  FileScope(const std::vector<std::string>& allowPatterns,
            const std::vector<std::string>& denyPatterns, const AppDirs& dirs,
            Platform platform = hostPlatform());

  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;

  PathDecision authorize(const std::filesystem::path& requested,
                         std::optional<BaseFolder> base = std::nullopt) const override;
  // nullopt when accepted, otherwise "forbidden path: <path as given>".
  std::optional<std::string> check(const std::filesystem::path& requested,
                                   std::optional<BaseFolder> base = std::nullopt) const;
  // Adds the resolved form of a picked path as an exact pattern.
  std::optional<std::string> grant(const std::filesystem::path& picked) override;

  // The patterns after substitution of the folders (for diagnostics and tests).
  std::vector<std::string> allowPatterns() const;
  std::vector<std::string> denyPatterns() const;

 private:
  struct Resolved {
    std::string path;  // generic form, UTF-8
    std::string error;
  };
  Resolved resolve(const std::filesystem::path& requested, std::optional<BaseFolder> base) const;

  bool caseInsensitive_;
  std::map<BaseFolder, std::filesystem::path> bases_;  // resolved, empty when unknown
  std::vector<GlobPattern> allow_;
  std::vector<GlobPattern> deny_;
  mutable std::mutex runtimeMutex_;
  std::vector<GlobPattern> runtimeAllowed_;
};

}  // namespace velorane
