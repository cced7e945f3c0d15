// Per-user application folders from a given environment.
#include <gtest/gtest.h>

#include <cctype>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>
#endif

#include "context/app_dirs.hpp"
#include "context/file_scope.hpp"
#include "context/shell_context.hpp"
#include "core/file_io.hpp"
#include "core/fs_service.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;

// An absolute folder on this system, to lay fixed folders under.
#ifdef _WIN32
const fs::path kRoot = "C:/U";
#else
const fs::path kRoot = "/U";
#endif

// The Linux folders come from Linux paths, which are not absolute on Windows.
#ifndef _WIN32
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

#endif

TEST(AppDirs, WindowsRoamingAndLocalFolders) {
  AppDirs d = windowsAppDirs(kRoot / "AppData/Roaming/com.tarkelo.velorane", kRoot / "AppData/Local/com.tarkelo.velorane");
  EXPECT_EQ(d.appConfig, kRoot / "AppData/Roaming/com.tarkelo.velorane");
  EXPECT_EQ(d.appData, d.appConfig);
  EXPECT_EQ(d.appLocalData, kRoot / "AppData/Local/com.tarkelo.velorane");
  EXPECT_EQ(d.appCache, d.appLocalData);
  EXPECT_EQ(d.appLog, kRoot / "AppData/Local/com.tarkelo.velorane/logs");
  EXPECT_EQ(webViewProfileDir(d), kRoot / "AppData/Local/com.tarkelo.velorane/EBWebView");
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

#ifndef _WIN32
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

#endif

TEST(AppDirs, ProcessEnvironmentHasAHome) {
  Environment env = Environment::fromProcess();
  EXPECT_EQ(env.platform, hostPlatform());
  if (env.platform == Platform::Linux) {
    EXPECT_TRUE(env.get("HOME"));
  }
}

#ifdef _WIN32

fs::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR text = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &text))) folder = text;
  CoTaskMemFree(text);
  return folder;
}

// The folders as the system's known-folder query gives them (as the shell's edge asks it), under
// an identifier of the tests' own so that a real shop's folders are never touched: made, written
// and read through the file service, the web view profile refused.
TEST(AppDirs, WindowsFoldersOfTheSystemsQueryServeTheFileCommands) {
  const std::string identifier = "com.tarkelo.velorane.windows-test";
  const fs::path roaming = knownFolder(FOLDERID_RoamingAppData);
  const fs::path local = knownFolder(FOLDERID_LocalAppData);
  ASSERT_TRUE(roaming.is_absolute()) << roaming;
  ASSERT_TRUE(local.is_absolute()) << local;
  const AppDirs dirs = windowsAppDirs(roaming / identifier, local / identifier);
  EXPECT_EQ(dirs.appLog, local / identifier / "logs");
  EXPECT_EQ(webViewProfileDir(dirs), local / identifier / "EBWebView");

  FileScope scope(dirs, Platform::Windows);
  FsService service(scope);
  auto call = [&service](const std::string& command, const fs::path& path, nlohmann::json options = nullptr) {
    CommandRequest req;
    req.args = {{"path", path.u8string()}, {"options", options}};
    return service.handle(command, req);
  };
  for (const fs::path& folder : {dirs.appData, dirs.appLog}) {
    const CommandResult made = call("mkdir", folder, {{"recursive", true}});
    ASSERT_TRUE(made.ok) << folder << ": " << made.error;
    CommandRequest write;
    write.body = Bytes{'o', 'k'};
    write.headers["path"] = (folder / "check.txt").u8string();
    const CommandResult written = service.handle("write_file", write);
    ASSERT_TRUE(written.ok) << written.error;
    const CommandResult read = call("read_file", folder / "check.txt");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(*read.bytes, (Bytes{'o', 'k'}));
  }
  // The same folder named in another case and with the other separator is the same folder.
  std::string shouted = (dirs.appData / "check.txt").generic_u8string();
  for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(call("read_file", fs::u8path(shouted)).ok) << shouted;
  const fs::path profile = webViewProfileDir(dirs) / "Default";
  EXPECT_EQ(call("mkdir", profile, {{"recursive", true}}).error, "forbidden path: " + profile.u8string());
  EXPECT_FALSE(fs::exists(profile));
  std::error_code ignored;
  fs::remove_all(roaming / identifier, ignored);
  fs::remove_all(local / identifier, ignored);
}

#endif

}  // namespace
}  // namespace velorane
