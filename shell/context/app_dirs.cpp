#include "app_dirs.hpp"

#include <cstdlib>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace velorane {
namespace fs = std::filesystem;
namespace {

fs::path absoluteVar(const Environment& env, const char* name) {
  std::optional<std::string> value = env.get(name);
  if (!value) return {};
  fs::path p = fs::u8path(*value);
  if (!p.is_absolute()) return {};
  return p.lexically_normal();
}

fs::path join(const fs::path& base, const std::string& identifier) {
  if (base.empty()) return {};
  return (base / fs::u8path(identifier)).lexically_normal();
}

}  // namespace

Platform hostPlatform() {
#ifdef _WIN32
  return Platform::Windows;
#else
  return Platform::Linux;
#endif
}

std::optional<std::string> Environment::get(const std::string& name) const {
  auto it = vars.find(name);
  if (it == vars.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

Environment Environment::fromProcess() {
  Environment env;
  env.platform = hostPlatform();
  if (env.platform == Platform::Windows) return env;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    // Read once at start, before any other thread exists.
    if (const char* value = std::getenv(name)) env.vars[name] = value;
  }
#ifndef _WIN32
  if (!env.get("HOME")) {
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
      env.vars["HOME"] = found->pw_dir;
    }
  }
#endif
  return env;
}

AppDirs appDirsFor(const std::string& identifier, const Environment& env) {
  AppDirs dirs;
  if (env.platform == Platform::Windows) return dirs;
  fs::path home = absoluteVar(env, "HOME");
  auto xdg = [&](const char* name, const char* fallback) {
    fs::path p = absoluteVar(env, name);
    if (!p.empty()) return p;
    return home.empty() ? fs::path() : (home / fallback).lexically_normal();
  };
  dirs.appConfig = join(xdg("XDG_CONFIG_HOME", ".config"), identifier);
  dirs.appData = join(xdg("XDG_DATA_HOME", ".local/share"), identifier);
  dirs.appLocalData = dirs.appData;
  dirs.appCache = join(xdg("XDG_CACHE_HOME", ".cache"), identifier);
  dirs.appLog = dirs.appLocalData.empty() ? fs::path() : dirs.appLocalData / "logs";
  return dirs;
}

AppDirs windowsAppDirs(const fs::path& roamingAppFolder, const fs::path& localAppFolder) {
  auto absolute = [](const fs::path& p) { return p.is_absolute() ? p.lexically_normal() : fs::path(); };
  AppDirs dirs;
  dirs.appConfig = absolute(roamingAppFolder);
  dirs.appData = dirs.appConfig;
  dirs.appLocalData = absolute(localAppFolder);
  dirs.appCache = dirs.appLocalData;
  dirs.appLog = dirs.appLocalData.empty() ? fs::path() : dirs.appLocalData / "logs";
  return dirs;
}

fs::path webViewProfileDir(const AppDirs& dirs) {
  if (dirs.appLocalData.empty()) return {};
  return dirs.appLocalData / "EBWebView";
}

}  // namespace velorane
