#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace velorane {

enum class Platform { Linux, Windows };

// The platform this program was built for.
Platform hostPlatform();

// The variables the per-user folders are derived from on Linux, as a plain value: the real
// program takes them from the process (fromProcess), tests build them by hand. Windows
// folders never come from variables (windowsAppDirs).
struct Environment {
  Platform platform = hostPlatform();
  std::map<std::string, std::string> vars;

  // The value of a variable; an empty value counts as unset.
  std::optional<std::string> get(const std::string& name) const;

  // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME of this process (none on Windows);
  // a missing HOME is taken from the user database.
  static Environment fromProcess();
};

// The five per-user folders of the application, each named by the identifier.
struct AppDirs {
  std::filesystem::path appConfig, appData, appLocalData, appCache, appLog;
};

// Linux: $XDG_CONFIG_HOME (~/.config) for config, $XDG_DATA_HOME (~/.local/share) for data
// and local data, $XDG_CACHE_HOME (~/.cache) for cache; an XDG variable that is not an
// absolute path is ignored, as the XDG rules say; log = local data / "logs". A folder
// whose base cannot be found stays empty, and an empty folder grants nothing in the file
// scope. An environment of Windows gives no folders: they do not come from variables there.
AppDirs appDirsFor(const std::string& identifier, const Environment& env);

// Windows: the user's roaming application-data folder and the local one, each already
// joined with the identifier, as the system's known-folder query gives them (the Qt edge
// asks it, so an unset or odd %APPDATA% or %LOCALAPPDATA% changes nothing). Config and
// data are the roaming folder, local data and cache the local one, log = local / "logs".
// A folder that is not absolute stays empty.
AppDirs windowsAppDirs(const std::filesystem::path& roamingAppFolder, const std::filesystem::path& localAppFolder);

// Where the web view keeps its profile (the interface's database and key-value storage).
std::filesystem::path webViewProfileDir(const AppDirs& dirs);

}  // namespace velorane
