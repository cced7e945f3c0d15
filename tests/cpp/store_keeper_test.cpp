// The copy of each store's files kept at each start: what it holds and how (links for the tables,
// copies for the rest), when it replaces the one before, and that a store the engine started anew
// leaves its copies under a dated name that no later start touches.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/store_folders.hpp"
#include "core/store_keeper.hpp"
#include "leveldb_fixture.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;
using namespace test;

const std::string kOrigin = "velorane_localhost_0.indexeddb";
constexpr std::int64_t kNow = 1797580800000;  // 2026-12-18

struct Profile {
  TempDir dir;
  fs::path indexedDb() const { return dir / "IndexedDB"; }
  fs::path store() const { return indexedDb() / (kOrigin + ".leveldb"); }
  fs::path kept() const { return indexedDb() / (kOrigin + ".kept"); }
  fs::path pending() const { return indexedDb() / (kOrigin + ".kept-new"); }
  fs::path inCopy(const fs::path& copy) const { return copy / (kOrigin + ".leveldb"); }

  // A store of sequence numbers up to `last`: a MANIFEST up to first-1, a log of batches from first.
  void makeStore(std::uint64_t first, std::uint64_t last) const {
    fs::remove_all(store());
    makeStoreFolder(dir.path(), kOrigin + ".leveldb", manifestOf({versionEdit(0, 0), versionEdit(9, first - 1)}),
                    {{9, batchLog(first, int((last - first + 1) / 3))}});
    writeText(store() / "000005.ldb", "table five");
    writeText(store() / "000007.ldb", "table seven");
    writeText(store() / "LOG", "the engine's own text log");
    fs::create_directories(indexedDb() / (kOrigin + ".blob") / "1" / "00");
    writeText(indexedDb() / (kOrigin + ".blob") / "1" / "00" / "3", "a large value");
  }
  // What the engine does over a run: more records, a table replaced by a new one.
  void goOn(std::uint64_t from, int batches) const {
    writeLog(store() / "000011.log", batchLog(from, batches));
    fs::remove(store() / "000005.ldb");
    writeText(store() / "000010.ldb", "table ten");
  }
};

std::vector<std::string> copyFiles(const fs::path& copy) { return filesUnder(copy); }

const std::vector<std::string> kCopied = {
    "sequence",
    "velorane_localhost_0.indexeddb.blob/",
    "velorane_localhost_0.indexeddb.blob/1/",
    "velorane_localhost_0.indexeddb.blob/1/00/",
    "velorane_localhost_0.indexeddb.blob/1/00/3",
    "velorane_localhost_0.indexeddb.leveldb/",
    "velorane_localhost_0.indexeddb.leveldb/000005.ldb",
    "velorane_localhost_0.indexeddb.leveldb/000007.ldb",
    "velorane_localhost_0.indexeddb.leveldb/000009.log",
    "velorane_localhost_0.indexeddb.leveldb/CURRENT",
    "velorane_localhost_0.indexeddb.leveldb/MANIFEST-000002",
};

TEST(StoreKeeper, AtStartTheFilesAreKeptAsTheyAreTablesByLinkTheRestCopied) {
  Profile profile;
  profile.makeStore(1000, 1299);
  StoreKeeper keeper(profile.dir.path());
  const KeepReport report = keeper.atStart(kNow, {});
  EXPECT_EQ(report.lines, std::vector<std::string>{});
  EXPECT_TRUE(report.saved.empty());
  EXPECT_EQ(copyFiles(profile.pending()), kCopied);
  const fs::path copy = profile.inCopy(profile.pending());
  // A table and a large value are the engine's own bytes under a second name; the rest are copies.
  EXPECT_TRUE(fs::equivalent(copy / "000005.ldb", profile.store() / "000005.ldb"));
  EXPECT_TRUE(fs::equivalent(profile.pending() / (kOrigin + ".blob") / "1" / "00" / "3", profile.indexedDb() / (kOrigin + ".blob") / "1" / "00" / "3"));
  EXPECT_FALSE(fs::equivalent(copy / "000009.log", profile.store() / "000009.log"));
  EXPECT_EQ(readLog(copy / "000009.log"), readLog(profile.store() / "000009.log"));
  EXPECT_EQ(readText(copy / "CURRENT"), "MANIFEST-000002\n");
  EXPECT_EQ(highestStoreSequence(copy), std::optional<std::uint64_t>(1299));
  // Noted beside it, so that the next start need not read the copy's logs.
  EXPECT_EQ(readText(profile.pending() / "sequence"), "1299");
}

TEST(StoreKeeper, OnceThePageHasReadTheStoreItsCopyReplacesTheOneOfTheStartBefore) {
  Profile profile;
  profile.makeStore(1000, 1299);
  {
    StoreKeeper first(profile.dir.path());
    first.atStart(kNow, {});
    EXPECT_TRUE(first.confirmRead(kNow).lines.empty());
    EXPECT_FALSE(fs::exists(profile.pending()));
    EXPECT_EQ(copyFiles(profile.kept()), kCopied);
  }
  profile.goOn(1300, 10);
  StoreKeeper second(profile.dir.path());
  second.atStart(kNow + 1000, {});
  // Until then the copy of the start before stays whole, the table the engine removed included.
  EXPECT_EQ(readText(profile.inCopy(profile.kept()) / "000005.ldb"), "table five");
  const KeepReport confirmed = second.confirmRead(kNow + 2000);
  EXPECT_TRUE(confirmed.saved.empty());
  EXPECT_TRUE(confirmed.lines.empty());
  EXPECT_FALSE(fs::exists(profile.pending()));
  EXPECT_FALSE(fs::exists(profile.indexedDb() / (kOrigin + ".kept-old")));
  EXPECT_TRUE(fs::exists(profile.inCopy(profile.kept()) / "000010.ldb"));
  EXPECT_FALSE(fs::exists(profile.inCopy(profile.kept()) / "000005.ldb"));
  EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.kept())), std::optional<std::uint64_t>(1329));
  // Once a start: a page loaded again changes nothing.
  profile.goOn(1330, 10);
  EXPECT_TRUE(second.confirmRead(kNow + 3000).lines.empty());
  EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.kept())), std::optional<std::uint64_t>(1329));
}

TEST(StoreKeeper, AStoreTheEngineStartedAnewLeavesItsCopiesUnderADatedName) {
  Profile profile;
  profile.makeStore(1000, 1299);
  {
    StoreKeeper first(profile.dir.path());
    first.atStart(kNow, {});
    first.confirmRead(kNow);
  }
  profile.goOn(1300, 10);
  StoreKeeper second(profile.dir.path());
  second.atStart(kNow + 1000, {});
  // The engine deletes the store it could not open and makes a new, empty one.
  fs::remove_all(profile.indexedDb() / (kOrigin + ".blob"));
  profile.makeStore(1, 30);
  const KeepReport report = second.confirmRead(kNow + 2000);
  ASSERT_EQ(report.saved.size(), 1u);
  const fs::path saved = profile.indexedDb() / (kOrigin + ".saved-" + fileStamp(kNow + 2000));
  EXPECT_EQ(report.saved[0].folder, saved);
  EXPECT_EQ(report.saved[0].store, profile.store());
  EXPECT_TRUE(report.saved[0].startedAnew);
  EXPECT_FALSE(fs::exists(profile.kept()));
  EXPECT_FALSE(fs::exists(profile.pending()));
  EXPECT_EQ(highestStoreSequence(profile.inCopy(saved / "this-start")), std::optional<std::uint64_t>(1329));
  EXPECT_EQ(highestStoreSequence(profile.inCopy(saved / "last-read-start")), std::optional<std::uint64_t>(1299));
  EXPECT_EQ(readText(profile.inCopy(saved / "last-read-start") / "000005.ldb"), "table five");
  const std::vector<std::string> savedFiles = filesUnder(saved);

  // Later starts keep copies of the new store and never touch the saved ones.
  for (int start = 3; start <= 4; ++start) {
    StoreKeeper later(profile.dir.path());
    EXPECT_TRUE(later.atStart(kNow + start * 1000, {}).saved.empty());
    EXPECT_TRUE(later.confirmRead(kNow + start * 1000).saved.empty());
  }
  EXPECT_EQ(filesUnder(saved), savedFiles);
  EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.kept())), std::optional<std::uint64_t>(30));
}

TEST(StoreKeeper, ACopyOfAnUnreadStartGoesWhenTheStoreWentOnAndStaysWhenItLostRecords) {
  Profile profile;
  profile.makeStore(1000, 1299);
  StoreKeeper(profile.dir.path()).atStart(kNow, {});  // never confirmed: the page did not read the store
  profile.goOn(1300, 10);
  {
    StoreKeeper next(profile.dir.path());
    const KeepReport report = next.atStart(kNow + 1000, {});
    EXPECT_TRUE(report.saved.empty());
    EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.pending())), std::optional<std::uint64_t>(1329));
  }
  profile.makeStore(1, 30);
  StoreKeeper keeper(profile.dir.path());
  const KeepReport report = keeper.atStart(kNow + 3000, {});
  ASSERT_EQ(report.saved.size(), 1u);
  EXPECT_TRUE(report.saved[0].startedAnew);
  EXPECT_EQ(highestStoreSequence(profile.inCopy(report.saved[0].folder / "unread-start")), std::optional<std::uint64_t>(1329));
  // This start's copy is of the store as it now is.
  EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.pending())), std::optional<std::uint64_t>(30));
}

TEST(StoreKeeper, ACopyAheadOfAStoreThatTheRepairCutIsSavedAsSuch) {
  Profile profile;
  profile.makeStore(1000, 1299);
  {
    StoreKeeper first(profile.dir.path());
    first.atStart(kNow, {});
    first.confirmRead(kNow);
  }
  // The repair of this start cut records that the copy of the start before holds.
  profile.makeStore(1000, 1200);
  StoreKeeper keeper(profile.dir.path());
  const KeepReport report = keeper.atStart(kNow + 1000, {profile.store()});
  ASSERT_EQ(report.saved.size(), 1u);
  EXPECT_FALSE(report.saved[0].startedAnew);
  EXPECT_EQ(highestStoreSequence(profile.inCopy(report.saved[0].folder / "last-read-start")), std::optional<std::uint64_t>(1299));
  EXPECT_TRUE(keeper.confirmRead(kNow + 2000).saved.empty());
  EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.kept())), std::optional<std::uint64_t>(1200));
}

TEST(StoreKeeper, AStoreGoneSinceTheLastStartLeavesItsCopy) {
  Profile profile;
  profile.makeStore(1000, 1299);
  {
    StoreKeeper first(profile.dir.path());
    first.atStart(kNow, {});
    first.confirmRead(kNow);
  }
  fs::remove_all(profile.store());
  // A copy without its noted number is read for it.
  fs::remove(profile.kept() / "sequence");
  StoreKeeper keeper(profile.dir.path());
  const KeepReport report = keeper.atStart(kNow + 1000, {});
  ASSERT_EQ(report.saved.size(), 1u);
  EXPECT_TRUE(report.saved[0].startedAnew);
  EXPECT_EQ(highestStoreSequence(profile.inCopy(report.saved[0].folder / "last-read-start")), std::optional<std::uint64_t>(1299));
  // The engine makes a new store; the page reads it: nothing more to save.
  profile.makeStore(1, 30);
  EXPECT_TRUE(keeper.confirmRead(kNow + 2000).saved.empty());
}

TEST(StoreKeeper, LeftoversOfAStopMidwayGoAndAStoreInUseIsNotCopied) {
  Profile profile;
  profile.makeStore(1000, 1299);
  for (const char* leftover : {".kept-making", ".kept-old"}) {
    fs::create_directories(profile.indexedDb() / (kOrigin + leftover) / "x");
    writeText(profile.indexedDb() / (kOrigin + leftover) / "x" / "000001.ldb", "half");
  }
  {
    LockHolder holder(profile.store() / "LOCK");
    ASSERT_TRUE(holder.held());
    const KeepReport report = StoreKeeper(profile.dir.path()).atStart(kNow, {});
    EXPECT_EQ(report.lines, std::vector<std::string>{"record store not copied: " + profile.store().string() + " is in use"});
    EXPECT_FALSE(fs::exists(profile.pending()));
  }
  StoreKeeper keeper(profile.dir.path());
  EXPECT_TRUE(keeper.atStart(kNow, {}).lines.empty());
  EXPECT_FALSE(fs::exists(profile.indexedDb() / (kOrigin + ".kept-making")));
  EXPECT_FALSE(fs::exists(profile.indexedDb() / (kOrigin + ".kept-old")));
  EXPECT_TRUE(fs::exists(profile.pending()));
}

TEST(StoreKeeper, AStoreThatCannotBeReadIsNeitherJudgedNorCopied) {
  Profile profile;
  profile.makeStore(1000, 1299);
  {
    StoreKeeper first(profile.dir.path());
    first.atStart(kNow, {});
    first.confirmRead(kNow);
  }
  // A log past what the shell reads.
  fs::resize_file(profile.store() / "000009.log", kMaxLogBytes + 1);
  StoreKeeper keeper(profile.dir.path());
  const KeepReport report = keeper.atStart(kNow + 1000, {});
  EXPECT_EQ(report.lines, std::vector<std::string>{"record store not copied: " + profile.store().string() + " could not be read"});
  EXPECT_FALSE(fs::exists(profile.pending()));
  EXPECT_TRUE(keeper.confirmRead(kNow + 2000).saved.empty());
  EXPECT_EQ(highestStoreSequence(profile.inCopy(profile.kept())), std::optional<std::uint64_t>(1299));
  // Relative profiles are never read.
  EXPECT_TRUE(StoreKeeper("profile").atStart(kNow, {}).lines.empty());
}

}  // namespace
}  // namespace velorane
