// The flush of the record stores that the interface asks for before a commit: what it puts on
// the disk and in what order, what it leaves alone, and that the page cannot choose where.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "context/permissions.hpp"
#include "core/router.hpp"
#include "core/store_flush.hpp"
#include "core/webview_service.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;
using test::TempDir;
using test::writeText;

const char* const kStore = "velorane_0@1.indexeddb.leveldb";

// A store folder as the engine leaves it, with the given logs.
fs::path makeStore(const fs::path& profile, const std::string& name, const std::vector<std::string>& logs) {
  const fs::path store = profile / "IndexedDB" / name;
  fs::create_directories(store);
  for (const char* other : {"CURRENT", "LOCK", "LOG", "LOG.old", "MANIFEST-000001", "000004.ldb"}) writeText(store / other, "x");
  for (const std::string& log : logs) writeText(store / log, "records");
  return store;
}

TEST(StoreFlush, EveryLogOlderFirstByNumberThenTheFolder) {
  TempDir profile;
  // By name "000010.log" would come before "9.log": the order is the logs' numbers.
  const fs::path store = makeStore(profile.path(), kStore, {"000010.log", "9.log", "000011.log"});
  const StoreFlushReport report = flushStoreLogs(profile.path());
  EXPECT_EQ(report.failures, std::vector<std::string>{});
  EXPECT_EQ(report.flushed, (std::vector<fs::path>{store / "9.log", store / "000010.log", store / "000011.log", store}));
}

TEST(StoreFlush, EachStoreFolderAfterItsOwnLogsAndNothingElse) {
  TempDir profile;
  const fs::path first = makeStore(profile.path(), "a_0@1.indexeddb.leveldb", {"000003.log"});
  const fs::path second = makeStore(profile.path(), "b_0@1.indexeddb.leveldb", {"000008.log", "000007.log"});
  // Not record stores: the files of attached blobs, a file with a store's name, other names.
  fs::create_directories(profile / "IndexedDB" / "a_0@1.indexeddb.blob");
  writeText(profile / "IndexedDB" / "a_0@1.indexeddb.blob" / "000001.log", "x");
  writeText(profile / "IndexedDB" / "c_0@1.indexeddb.leveldb", "x");
  fs::create_directories(profile / "IndexedDB" / "d.leveldb");
  writeText(profile / "IndexedDB" / "d.leveldb" / "000001.log", "x");
  writeText(second / "x.log", "x");
  writeText(second / "000009.log.bak", "x");
  const StoreFlushReport report = flushStoreLogs(profile.path());
  EXPECT_EQ(report.failures, std::vector<std::string>{});
  EXPECT_EQ(report.flushed, (std::vector<fs::path>{first / "000003.log", first, second / "000007.log", second / "000008.log", second}));
}

TEST(StoreFlush, AMissingProfileOrStoreFolderHasNothingToFlush) {
  TempDir profile;
  for (const fs::path& absent : {profile / "never-made", profile.path()}) {
    const StoreFlushReport report = flushStoreLogs(absent);
    EXPECT_TRUE(report.flushed.empty()) << absent;
    EXPECT_TRUE(report.failures.empty()) << absent;
  }
  fs::create_directories(profile / "IndexedDB");
  EXPECT_TRUE(flushStoreLogs(profile.path()).flushed.empty());
  EXPECT_TRUE(flushStoreLogs(profile.path()).failures.empty());
}

TEST(StoreFlush, ARelativeProfileIsRefused) {
  const StoreFlushReport report = flushStoreLogs("profile");
  EXPECT_TRUE(report.flushed.empty());
  EXPECT_EQ(report.failures, std::vector<std::string>{"the profile folder is not an absolute path"});
}

TEST(StoreFlush, FollowsNoLinkAndFlushesTheRestWhenOneFails) {
  VELORANE_SKIP_WHERE_LINKS_ARE_FOLLOWED();
  TempDir profile, elsewhere;
  writeText(elsewhere / "000001.log", "someone else's");
  fs::create_directories(elsewhere / "store");
  const fs::path store = makeStore(profile.path(), kStore, {"000002.log", "000006.log"});
  VELORANE_LINK_OR_SKIP(elsewhere / "000001.log", store / "000005.log");
  // A linked store folder is not one of the engine's: it is not entered.
  VELORANE_LINK_OR_SKIP(elsewhere / "store", profile / "IndexedDB" / "z_0@1.indexeddb.leveldb");
  writeText(elsewhere / "store" / "000001.log", "x");
  const StoreFlushReport report = flushStoreLogs(profile.path());
  EXPECT_EQ(report.flushed, (std::vector<fs::path>{store / "000002.log", store / "000006.log", store}));
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].rfind((store / "000005.log").string() + ": ", 0), 0u) << report.failures[0];
}

TEST(WebviewService, FlushesItsOwnProfileWhateverThePageSends) {
  TempDir profile, other;
  makeStore(profile.path(), kStore, {"000002.log"});
  // Were the page's arguments read, this folder's log, which is a folder, would make the flush fail.
  const fs::path otherStore = makeStore(other.path(), kStore, {});
  fs::create_directories(otherStore / "000001.log");
  WebviewService service(profile.path());
  CommandRequest req;
  req.args = {{"path", other.path().string()}, {"profileDir", other.path().string()}};
  const CommandResult flushed = service.handle("flush_store", req);
  EXPECT_TRUE(flushed.ok) << flushed.error;
  EXPECT_TRUE(flushed.value.is_null());

  WebviewService onTheOther(other.path());
  const CommandResult failed = onTheOther.handle("flush_store", CommandRequest{});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error.rfind("store not flushed: " + (otherStore / "000001.log").string() + ": ", 0), 0u) << failed.error;
}

TEST(WebviewService, TheStoreReadIsTakenAsAFactWhateverThePageSends) {
  TempDir profile;
  int told = 0;
  WebviewService service(profile.path(), [&told] { ++told; });
  CommandRequest req;
  req.args = {{"path", "/elsewhere"}, {"stores", nlohmann::json::array({"x"})}};
  const CommandResult read = service.handle("store_read", req);
  EXPECT_TRUE(read.ok) << read.error;
  EXPECT_TRUE(read.value.is_null());
  EXPECT_EQ(told, 1);
  // Without a listener (a window that keeps no copy) it is still answered.
  EXPECT_TRUE(WebviewService(profile.path()).handle("store_read", CommandRequest{}).ok);
}

TEST(WebviewService, ReachedThroughTheRouterFromTheMainWindowOnly) {
  TempDir profile;
  makeStore(profile.path(), kStore, {"000002.log"});
  const PermissionSet acl;
  int told = 0;
  const CommandRouter router({std::make_shared<WebviewService>(profile.path(), [&told] { ++told; })}, acl);
  struct Case {
    const char* name;
    Caller caller;
    bool ok;
    std::string error;
  };
  const Caller main{"main", true, "velorane://localhost"};
  const Case cases[] = {
      {"plugin:webview|flush_store", main, true, ""},
      {"plugin:webview|flush_store", Caller{"other", true, "velorane://localhost"}, false,
       "Command plugin:webview|flush_store not allowed by ACL"},
      {"plugin:webview|flush_store", Caller{"main", false, "https://example.org"}, false,
       "Command plugin:webview|flush_store not allowed by ACL"},
      {"plugin:webview|store_read", main, true, ""},
      {"plugin:webview|store_read", Caller{"other", true, "velorane://localhost"}, false,
       "Command plugin:webview|store_read not allowed by ACL"},
      {"plugin:webview|store_read", Caller{"main", false, "https://example.org"}, false,
       "Command plugin:webview|store_read not allowed by ACL"},
      {"plugin:webview|webview_size", main, false, "Command plugin:webview|webview_size is not implemented by this shell"},
  };
  for (const Case& c : cases) {
    CommandRequest req;
    req.name = c.name;
    req.caller = c.caller;
    // A flush or a store read waits on the disk: never on the window's thread.
    if (c.ok) {
      EXPECT_EQ(router.classify(req, nullptr), CommandRouter::Route::Worker);
    }
    const CommandResult result = router.dispatch(req);
    EXPECT_EQ(result.ok, c.ok) << c.name << " from " << c.caller.windowLabel;
    EXPECT_EQ(result.error, c.error) << c.name << " from " << c.caller.windowLabel;
  }
  // Only the main window's page was heard.
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace velorane
