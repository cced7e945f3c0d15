// The file scope: global patterns over the application folders, traversal and links,
// run-time grants.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "context/file_scope.hpp"
#include "context/shell_context.hpp"
#include "core/fs_service.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

class FileScopeTest : public ::testing::Test {
 protected:
  FileScopeTest() : dirs(test::appDirsUnder(tmp.path())), scope(dirs) {
    fs::create_directories(dirs.appData);
    fs::create_directories(tmp / "outside");
    fs::create_directories(tmp / "docs");
  }
  std::string D(const std::string& rel = "") const { return (dirs.appData / rel).string(); }
  // Below the local folder, which holds the web view profile (on Linux the data folder itself).
  std::string L(const std::string& rel = "") const { return (dirs.appLocalData / rel).string(); }
  std::string T(const std::string& rel) const { return (tmp.path() / rel).string(); }
  bool ok(const std::string& p) const { return scope.check(p) == std::nullopt; }

  TempDir tmp;
  AppDirs dirs;
  FileScope scope;
};

TEST_F(FileScopeTest, GlobalScopeTable) {
  const std::string share = dirs.appData.parent_path().string();
  struct Case { std::string path; bool accepted; };
  const Case cases[] = {
      {D(), true},
      {D() + "/", true},
      {D("backup.json"), true},
      {D("a/b/c.txt"), true},
      {(dirs.appConfig / "settings.json").string(), true},
      {(dirs.appCache / "sub/x.bin").string(), true},
      {dirs.appLog.string(), true},
      {(dirs.appLog / "shell.log").string(), true},
      {D("a/../b.txt"), true},
      {D("./a//b.txt"), true},
      {D("../x"), false},
      {D("a/../../b"), false},
      {D("a/../../com.tarkelo.velorane/ok.txt"), true},
      {share + "/x.txt", false},
      {share, false},
      {share + "/com.tarkelo.velorane.evil/x", false},
      {share + "/com.tarkelo.veloran", false},
      {L("EBWebView"), false},
      {L("EBWebView/Default/IndexedDB/x.ldb"), false},
      {L("sub/../EBWebView/x"), false},
#ifdef _WIN32
      // The profile's rule alone: Linux's rules for its web view's files are not Windows'.
      {L("cookies"), true},
      {L("storage/x"), true},
      {D("EBWebView"), true},  // the roaming folder holds no profile
      {"C:/Windows/win.ini", false},
#else
      {D("cookies"), false},
      {D("cookiesX"), true},
      {D("storage/x"), false},
      {D("localstorage"), false},
#endif
      {"/tmp/x.txt", false},
      {"/etc/passwd", false},
      {"relative.txt", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ok(c.path), c.accepted) << c.path;
}

TEST_F(FileScopeTest, RefusalNamesThePathAsGivenAndDecisionCarriesTheResolvedOne) {
  EXPECT_EQ(scope.check(D("../x")), "forbidden path: " + D("../x"));
  EXPECT_EQ(scope.check(std::string("/tmp/a\0b", 8)), std::string("forbidden path: /tmp/a\0b", 24));
  PathDecision d = scope.authorize(D("a/./b/../c.txt"));
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.path, dirs.appData / "a/c.txt");
}

TEST_F(FileScopeTest, RelativePathsAreJoinedToTheirBaseFolderNeverToTheWorkingFolder) {
  // Even when the process runs inside the application folder, a bare relative path is refused.
  const fs::path before = fs::current_path();
  fs::current_path(dirs.appData);
  EXPECT_EQ(scope.check("notes.txt"), "forbidden path: notes.txt");
  EXPECT_EQ(scope.check("./notes.txt"), "forbidden path: ./notes.txt");
  fs::current_path(before);

  struct Case { const char* path; BaseFolder base; fs::path expected; };
  const Case joined[] = {
      {"notes.txt", BaseFolder::AppData, dirs.appData / "notes.txt"},
      {"sub/./a/../b.json", BaseFolder::AppConfig, dirs.appConfig / "sub/b.json"},
      {"x.bin", BaseFolder::AppCache, dirs.appCache / "x.bin"},
      {"shell.log", BaseFolder::AppLog, dirs.appLog / "shell.log"},
      {"y", BaseFolder::AppLocalData, dirs.appLocalData / "y"},
  };
  for (const Case& c : joined) {
    PathDecision d = scope.authorize(c.path, c.base);
    ASSERT_TRUE(d.ok()) << c.path << ": " << d.error;
    EXPECT_EQ(d.path, c.expected) << c.path;
  }
  for (const char* outside : {"../escape.txt", "../com.tarkelo.velorane.x/a"}) {
    EXPECT_EQ(scope.check(outside, BaseFolder::AppData), "forbidden path: " + std::string(outside)) << outside;
  }
  EXPECT_EQ(scope.check("EBWebView/Default/x", BaseFolder::AppLocalData), "forbidden path: EBWebView/Default/x");
#ifndef _WIN32
  EXPECT_EQ(scope.check("cookies", BaseFolder::AppData), "forbidden path: cookies");
#endif
  // An absolute path stays what it is, whatever base is named.
  EXPECT_EQ(scope.authorize(D("a.txt"), BaseFolder::AppCache).path, dirs.appData / "a.txt");
  EXPECT_NE(scope.check("/etc/passwd", BaseFolder::AppData), std::nullopt);
}

TEST_F(FileScopeTest, SymbolicLinksCannotLeadOutOfTheScopeOrIntoTheProfile) {
  const fs::path profile = webViewProfileDir(dirs);
  fs::create_directories(profile);
  test::writeText(tmp / "outside/secret.txt", "s");
  VELORANE_LINK_OR_SKIP(tmp / "outside", dirs.appData / "link-out");
  VELORANE_LINK_OR_SKIP(profile, dirs.appData / "link-profile");
  VELORANE_LINK_OR_SKIP(dirs.appData, tmp / "outside/link-in");
  VELORANE_LINK_OR_SKIP(tmp / "outside/secret.txt", dirs.appData / "secret-link.txt");
#ifdef _WIN32
  // The C++ library resolves no Windows link, so the scope sees none: the file operations refuse
  // every link on the way (file_io_test), which the file service answers as outside the scope.
  test::writeText(profile / "x", "profile");
  test::writeText(dirs.appData / "file.txt", "data");
  FsService service(scope);
  for (const std::string& path : {D("link-out/secret.txt"), D("secret-link.txt"), D("link-profile/x"),
                                  T("outside/link-in/file.txt")}) {
    CommandRequest read;
    read.args = {{"path", path}};
    EXPECT_EQ(service.handle("read_text_file", read).error, "forbidden path: " + path);
    if (path == D("secret-link.txt")) continue;  // written over, the link itself is replaced (file_io_test)
    CommandRequest write;
    write.body = Bytes{'x'};
    write.headers["path"] = path;
    EXPECT_EQ(service.handle("write_file", write).error, "forbidden path: " + path);
  }
  EXPECT_EQ(test::readText(tmp / "outside/secret.txt"), "s");
  EXPECT_EQ(test::readText(profile / "x"), "profile");
  EXPECT_EQ(test::readText(dirs.appData / "file.txt"), "data");
#else
  EXPECT_FALSE(ok(D("link-out")));
  EXPECT_FALSE(ok(D("link-out/secret.txt")));
  EXPECT_FALSE(ok(D("link-out/new-file.txt")));
  EXPECT_FALSE(ok(D("secret-link.txt")));
  EXPECT_FALSE(ok(D("link-profile/Default/x")));
  // A link from outside into the application folder reaches only the folder's own files.
  PathDecision in = scope.authorize(T("outside/link-in/file.txt"));
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in.path, dirs.appData / "file.txt");
#endif
}

TEST_F(FileScopeTest, RunTimeGrantIsExact) {
  ASSERT_FALSE(ok(T("docs/backup.json")));
  EXPECT_EQ(scope.grant(T("docs/sub/../backup.json")), std::nullopt);
  EXPECT_TRUE(ok(T("docs/backup.json")));
  EXPECT_TRUE(ok(T("docs//./backup.json")));
  EXPECT_FALSE(ok(T("docs/other.json")));
  EXPECT_FALSE(ok(T("docs")));
  EXPECT_FALSE(ok(T("docs/backup.json.bak")));
  EXPECT_FALSE(ok(T("docs/backup.json/child")));

  // Characters that globs treat specially stay literal in a grant.
  EXPECT_EQ(scope.grant(T("docs/a*b")), std::nullopt);
  EXPECT_EQ(scope.grant(T("docs/**")), std::nullopt);
  EXPECT_TRUE(ok(T("docs/a*b")));
  EXPECT_FALSE(ok(T("docs/aXb")));
  EXPECT_FALSE(ok(T("docs/x/y")));
}

TEST_F(FileScopeTest, DenyWinsOverADialogGrant) {
  std::string inProfile = L("EBWebView/Default/picked.json");
  EXPECT_EQ(scope.grant(inProfile), std::nullopt);
  EXPECT_EQ(scope.check(inProfile), "forbidden path: " + inProfile);
#ifndef _WIN32
  EXPECT_EQ(scope.grant(D("cookies")), std::nullopt);
  EXPECT_FALSE(ok(D("cookies")));
#endif
}

TEST_F(FileScopeTest, GrantsAndChecksFromSeveralThreadsAtOnce) {
  std::vector<std::thread> workers;
  std::atomic<int> refused{0};
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([this, t, &refused] {
      for (int i = 0; i < 50; ++i) {
        std::string p = T("docs/t" + std::to_string(t) + "-" + std::to_string(i) + ".json");
        if (scope.grant(p) || !ok(p) || !ok(D("x.json"))) ++refused;
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(refused.load(), 0);
  EXPECT_TRUE(ok(T("docs/t3-49.json")));
  EXPECT_FALSE(ok(T("docs/t4-0.json")));
}

// "*" cannot be part of a Windows file name: there, no folder name holds a glob character.
#ifndef _WIN32
TEST_F(FileScopeTest, FolderNamesWithGlobCharactersStayLiteral) {
  TempDir other;
  AppDirs starred = appDirsFor(kIdentifier, test::fakeLinuxEnvironment(other / "h*me"));
  FileScope s(starred, Platform::Linux);
  EXPECT_EQ(s.check(starred.appData / "x"), std::nullopt);
  std::string lookalike = (other / "hXme/.local/share/com.tarkelo.velorane/x").string();
  EXPECT_EQ(s.check(lookalike), "forbidden path: " + lookalike);
}
#endif

#ifdef _WIN32
const std::string kW = "C:/w";
#else
const std::string kW = "/w";
#endif

TEST(FileScopeWindows, ProfileDeniedWhateverTheCaseAndOnlyIt) {
  AppDirs dirs = windowsAppDirs(kW + "/Roaming/com.tarkelo.velorane", kW + "/Local/com.tarkelo.velorane");
  FileScope scope(dirs, Platform::Windows);
  EXPECT_EQ(scope.check(kW + "/Roaming/com.tarkelo.velorane/backup.json"), std::nullopt);
  EXPECT_EQ(scope.check(kW + "/roaming/COM.TARKELO.VELORANE/backup.json"), std::nullopt);
  EXPECT_EQ(scope.check(kW + "/Local/com.tarkelo.velorane/logs/a.log"), std::nullopt);
  EXPECT_EQ(scope.check(kW + "/Local/com.tarkelo.velorane/cookies"), std::nullopt);
  EXPECT_NE(scope.check(kW + "/Local/com.tarkelo.velorane/EBWebView/x"), std::nullopt);
  EXPECT_NE(scope.check(kW + "/Local/com.tarkelo.velorane/ebwebview/x"), std::nullopt);
  EXPECT_NE(scope.check(kW + "/Local/other.txt"), std::nullopt);
#ifdef _WIN32
  // Windows' own separator, and a path that names the drive in another case.
  EXPECT_EQ(scope.check("C:\\w\\Roaming\\com.tarkelo.velorane\\backup.json"), std::nullopt);
  EXPECT_NE(scope.check("c:\\w\\Local\\com.tarkelo.velorane\\EBWebView\\x"), std::nullopt);
#endif
  EXPECT_EQ(scope.denyPatterns().size(), 1u);
  EXPECT_EQ(scope.allowPatterns().size(), 15u);
}

TEST(FileScopeEmptyFolders, AnUnknownHomeGrantsNothing) {
  Environment env;
  env.platform = Platform::Linux;
  AppDirs dirs = appDirsFor(kIdentifier, env);
  FileScope scope(dirs, Platform::Linux);
  EXPECT_TRUE(scope.allowPatterns().empty());
  EXPECT_NE(scope.check("/"), std::nullopt);
  EXPECT_NE(scope.check("/com.tarkelo.velorane/x"), std::nullopt);
  EXPECT_NE(scope.check("x", BaseFolder::AppData), std::nullopt);
}

}  // namespace
}  // namespace velorane
