// Per-user application folders from a given environment.
#include <gtest/gtest.h>

#include "context/app_dirs.hpp"
#include "context/shell_context.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;

TEST(AppDirs, LinuxDefaultsBelowHome) {
  AppDirs d = appDirsFor(kIdentifier, test::fakeLinuxEnvironment("/home/caissier"));
  EXPECT_EQ(d.appConfig, fs::path("/home/caissier/.config/com.tarkelo.velorane"));
  EXPECT_EQ(d.appData, fs::path("/home/caissier/.local/share/com.tarkelo.velorane"));
  EXPECT_EQ(d.appLocalData, d.appData);
  EXPECT_EQ(d.appCache, fs::path("/home/caissier/.cache/com.tarkelo.velorane"));
  EXPECT_EQ(d.appLog, fs::path("/home/caissier/.local/share/com.tarkelo.velorane/logs"));
  EXPECT_EQ(webViewProfileDir(d), fs::path("/home/caissier/.local/share/com.tarkelo.velorane/EBWebView"));
}

TEST(AppDirs, LinuxXdgVariablesWinWhenAbsolute) {
  AppDirs d = appDirsFor(kIdentifier, test::fakeLinuxEnvironment(
                                          "/home/u", {{"XDG_CONFIG_HOME", "/cfg"},
                                                      {"XDG_DATA_HOME", "/data/"},
                                                      {"XDG_CACHE_HOME", "relative/cache"}}));
  EXPECT_EQ(d.appConfig, fs::path("/cfg/com.tarkelo.velorane"));
  EXPECT_EQ(d.appData, fs::path("/data/com.tarkelo.velorane"));
  EXPECT_EQ(d.appLocalData, fs::path("/data/com.tarkelo.velorane"));
  EXPECT_EQ(d.appCache, fs::path("/home/u/.cache/com.tarkelo.velorane"));  // relative: ignored
  EXPECT_EQ(d.appLog, fs::path("/data/com.tarkelo.velorane/logs"));
}

TEST(AppDirs, WindowsRoamingAndLocalFolders) {
  AppDirs d = windowsAppDirs("/U/AppData/Roaming/com.tarkelo.velorane", "/U/AppData/Local/com.tarkelo.velorane");
  EXPECT_EQ(d.appConfig, fs::path("/U/AppData/Roaming/com.tarkelo.velorane"));
  EXPECT_EQ(d.appData, d.appConfig);
  EXPECT_EQ(d.appLocalData, fs::path("/U/AppData/Local/com.tarkelo.velorane"));
  EXPECT_EQ(d.appCache, d.appLocalData);
  EXPECT_EQ(d.appLog, fs::path("/U/AppData/Local/com.tarkelo.velorane/logs"));
  EXPECT_EQ(webViewProfileDir(d), fs::path("/U/AppData/Local/com.tarkelo.velorane/EBWebView"));
  // A folder the query could not give grants nothing, and no profile folder is made of it.
  AppDirs none = windowsAppDirs("", "relative/Local");
  EXPECT_TRUE(none.appData.empty());
  EXPECT_TRUE(webViewProfileDir(none).empty());
}

TEST(AppDirs, WindowsFoldersNeverComeFromTheEnvironment) {
  // Whatever %APPDATA% and %LOCALAPPDATA% say (odd, relative, elsewhere), they place nothing.
  Environment env;
  env.platform = Platform::Windows;
  env.vars = {{"APPDATA", "/elsewhere/Roaming"}, {"LOCALAPPDATA", "..\\odd"}, {"HOME", "/home/u"}};
  AppDirs d = appDirsFor(kIdentifier, env);
  EXPECT_TRUE(d.appData.empty());
  EXPECT_TRUE(d.appLocalData.empty());
  EXPECT_TRUE(webViewProfileDir(d).empty());
}

TEST(AppDirs, AnotherIdentifierGivesOtherFoldersAndNoHomeGivesNone) {
  AppDirs d = appDirsFor("com.example.other", test::fakeLinuxEnvironment("/home/u"));
  EXPECT_EQ(d.appData, fs::path("/home/u/.local/share/com.example.other"));
  Environment empty;
  empty.platform = Platform::Linux;
  empty.vars["HOME"] = "";
  AppDirs none = appDirsFor(kIdentifier, empty);
  EXPECT_TRUE(none.appConfig.empty());
  EXPECT_TRUE(none.appData.empty());
  EXPECT_TRUE(none.appLog.empty());
  EXPECT_TRUE(webViewProfileDir(none).empty());
}

TEST(AppDirs, ProcessEnvironmentHasAHome) {
  Environment env = Environment::fromProcess();
  EXPECT_EQ(env.platform, hostPlatform());
  if (env.platform == Platform::Linux) {
    EXPECT_TRUE(env.get("HOME"));
  }
}

}  // namespace
}  // namespace velorane
