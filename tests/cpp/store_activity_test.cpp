// What the close sees of the engine's work on its stores: the store folders' files by name and
// size (a log that grows, a table made or removed), and when it stops waiting for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/store_activity.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;

void append(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << bytes;
}

TEST(StoreActivity, LooksAtEveryStoreFolderByNameAndSize) {
  test::TempDir profile;
  EXPECT_TRUE(lookAtStores(profile.path()).empty());
  const fs::path store = profile / "IndexedDB/app_localhost_0.indexeddb.leveldb";
  fs::create_directories(store);
  fs::create_directories(profile / "IndexedDB/app_localhost_0.indexeddb.blob");
  append(store / "000003.log", "abc");
  append(profile / "IndexedDB/app_localhost_0.indexeddb.blob/1", "not a store");
  const auto first = lookAtStores(profile.path());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].name, "app_localhost_0.indexeddb.leveldb/000003.log");
  EXPECT_EQ(first[0].size, 3u);
  EXPECT_EQ(lookAtStores(profile.path()), first);

  // Each kind of change the engine's work makes.
  append(store / "000003.log", "d");
  const auto grown = lookAtStores(profile.path());
  EXPECT_NE(grown, first);
  append(store / "000005.ldb", "table");
  const auto made = lookAtStores(profile.path());
  EXPECT_NE(made, grown);
  fs::remove(store / "000003.log");
  EXPECT_NE(lookAtStores(profile.path()), made);
}

TEST(StoreActivity, WaitsThroughTheGraceThenUntilQuietWithinItsBound) {
  const EngineCloseWait wait;
  struct Case {
    int elapsedMs, quietForMs;
    bool waitOn;
  };
  for (const Case& c : {
           Case{0, 0, true},                                     // the page has just gone
           Case{wait.graceMs - 1, wait.graceMs - 1, true},       // quiet, but the engine has not begun
           Case{wait.graceMs, wait.quietMs, false},              // nothing to do for the engine
           Case{wait.graceMs + 5000, wait.quietMs - 1, true},    // at work a moment ago
           Case{wait.graceMs + 5000, wait.quietMs, false},       // done
           Case{wait.capMs, 0, false},                           // still at work at the bound
       }) {
    EXPECT_EQ(keepWaiting(wait, c.elapsedMs, c.quietForMs), c.waitOn) << c.elapsedMs << " ms, quiet " << c.quietForMs;
  }
}

TEST(StoreActivity, SeesAStoreThatAnotherProcessHolds) {
  test::TempDir profile;
  const fs::path store = profile / "IndexedDB/app_localhost_0.indexeddb.leveldb";
  fs::create_directories(store);
  EXPECT_FALSE(storesHeldElsewhere(profile.path()));  // no LOCK file: a store not made yet
  append(store / "LOCK", "");
  EXPECT_FALSE(storesHeldElsewhere(profile.path()));
  test::LockHolder holder(store / "LOCK");
  ASSERT_TRUE(holder.held());
  EXPECT_TRUE(storesHeldElsewhere(profile.path()));
  EXPECT_TRUE(storesHeldElsewhere(profile.path()));  // looking takes no lock and drops none
  holder.release();
  EXPECT_FALSE(storesHeldElsewhere(profile.path()));

  const fs::path keyValues = profile / "Local Storage/leveldb";
  fs::create_directories(keyValues);
  append(keyValues / "LOCK", "");
  EXPECT_FALSE(storesHeldElsewhere(profile.path()));
  test::LockHolder keyValuesHolder(keyValues / "LOCK");
  ASSERT_TRUE(keyValuesHolder.held());
  EXPECT_TRUE(storesHeldElsewhere(profile.path()));
  keyValuesHolder.release();
  EXPECT_FALSE(storesHeldElsewhere(profile.path()));
}

TEST(StoreActivity, CountsTheProcessorTimeOfThisProcess) {
  const auto before = processCpuMs();
  volatile double sink = 0;
  for (int i = 0; i < 50'000'000; ++i) sink = sink + i * 0.5;
  EXPECT_GT(processCpuMs(), before);
}

}  // namespace
}  // namespace velorane
