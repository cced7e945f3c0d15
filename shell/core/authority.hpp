#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "command.hpp"

namespace velorane {

// Decides whether a caller may run a command. The compiled permission set implements it.
class CommandAuthority {
 public:
  virtual ~CommandAuthority();
  // nullopt: allowed; otherwise the refusal text.
  virtual std::optional<std::string> checkCommand(const std::string& key,
                                                  const Caller& caller) const = 0;
};

// The outcome of a path check: the absolute, normalised path that the file operation must
// use (so what is checked is exactly what is touched), or the refusal text.
struct PathDecision {
  std::filesystem::path path;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The host's base folders, to which a relative path may be given: the five application
// folders, named in a command's options as "AppConfig", "AppData", "AppLocalData",
// "AppCache" and "AppLog".
enum class BaseFolder { AppConfig, AppData, AppLocalData, AppCache, AppLog };
std::optional<BaseFolder> baseFolderNamed(std::string_view name);

// Which paths the file commands may touch. The file scope implements it.
class PathScope {
 public:
  virtual ~PathScope();
  // A relative path is joined to `base`; without one it is refused, never taken relative
  // to the process's working folder.
  virtual PathDecision authorize(const std::filesystem::path& requested,
                                 std::optional<BaseFolder> base = std::nullopt) const = 0;
  // Makes one exact path reachable for the rest of the run; nullopt or the error text.
  virtual std::optional<std::string> grant(const std::filesystem::path& picked) = 0;
};

}  // namespace velorane
