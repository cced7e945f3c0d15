// The repair of the record stores' logs on the disk, before the engine opens them: what is cut,
// what is kept beside the store and under what name, which logs are read, what is never touched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/store_folders.hpp"
#include "core/store_logs.hpp"
#include "leveldb_fixture.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;
using namespace test;

const std::string kShop = "velorane_localhost_0.indexeddb.leveldb";
constexpr std::int64_t kNow = 1797580800000;  // 2026-12-18
const Log kTwo = logOf({300, 40});
const Log kTornHeader = {0x5a, 0x17, 0xc3, 0x09, 200, 0, kFull};
const Log kManifest = manifestOf({versionEdit(0, 0), versionEdit(9, 2000)});

std::int64_t realNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

const StoreRepair& onlyRepair(const StoreLogsReport& report) {
  EXPECT_EQ(report.repaired.size(), 1u);
  static const StoreRepair none;
  return report.repaired.empty() ? none : report.repaired.front();
}

TEST(StoreLogRepair, AnUnfinishedEndIsCutAndKeptBesideTheStore) {
  TempDir profile;
  const fs::path store = makeStoreFolder(profile.path(), kShop, kManifest, {{9, withTail(kTwo, kTornHeader)}});
  const StoreLogsReport report = repairStoreLogs(profile.path(), kNow);
  EXPECT_EQ(report.leftAlone, std::vector<std::string>{});
  const StoreRepair& repair = onlyRepair(report);
  ASSERT_EQ(repair.logs.size(), 1u);
  const LogRepair& log = repair.logs[0];
  EXPECT_EQ(log.file, store / "000009.log");
  EXPECT_TRUE(log.unfinishedEnd);
  EXPECT_FALSE(log.droppedValidRecords);
  EXPECT_EQ(log.sizeBefore - log.keptBytes, kTornHeader.size());
  EXPECT_EQ(log.original, std::nullopt);
  EXPECT_FALSE(repair.droppedValidRecords);
  EXPECT_EQ(readLog(store / "000009.log"), kTwo);
  // Beside the store, named for what it is and when it was cut.
  EXPECT_EQ(log.cutOff, profile / "IndexedDB" / (kShop + "-000009.log-cut-off-" + fileStamp(kNow) + ".bin"));
  EXPECT_EQ(readLog(log.cutOff), kTornHeader);
  // Nothing more at the next start.
  EXPECT_TRUE(repairStoreLogs(profile.path(), kNow).repaired.empty());
  EXPECT_EQ(filesUnder(profile / "IndexedDB").size(), 6u);  // the store, its 4 files, the kept file
}

TEST(StoreLogRepair, DamageFollowedByValidRecordsKeepsTheLogAsItWasToo) {
  TempDir profile;
  const std::int64_t sold = realNowMs() - 3600000;
  Log log;
  for (int sale = 0; sale < 6; ++sale) {
    Log record = batch(100 + std::uint64_t(sale), 1);
    const Log date = datedProperty("date", double(sold + sale * 60000));
    const Log due = datedProperty("dueDate", double(sold + 3 * 3600000));
    record.insert(record.end(), date.begin(), date.end());
    record.insert(record.end(), due.begin(), due.end());
    addPayload(log, record);
  }
  const std::size_t fourth = 3 * (log.size() / 6);
  Log damaged = log;
  damaged[fourth + 10] ^= 0x01;  // inside the fourth record's payload
  const fs::path store = makeStoreFolder(profile.path(), kShop, kManifest, {{9, damaged}});

  const StoreRepair repair = onlyRepair(repairStoreLogs(profile.path(), kNow));
  ASSERT_EQ(repair.logs.size(), 1u);
  const LogRepair& cut = repair.logs[0];
  EXPECT_TRUE(repair.droppedValidRecords);
  EXPECT_TRUE(cut.droppedValidRecords);
  EXPECT_EQ(cut.keptBytes, fourth);
  EXPECT_EQ(cut.why, "checksum mismatch at byte " + std::to_string(fourth));
  EXPECT_EQ(readLog(store / "000009.log"), Log(log.begin(), log.begin() + std::ptrdiff_t(fourth)));
  EXPECT_EQ(readLog(cut.cutOff), Log(damaged.begin() + std::ptrdiff_t(fourth), damaged.end()));
  ASSERT_TRUE(cut.original);
  EXPECT_EQ(*cut.original, profile / "IndexedDB" / (kShop + "-000009.log-before-repair-" + fileStamp(kNow) + ".log"));
  EXPECT_EQ(readLog(*cut.original), damaged);
  // The third sale is the last read back; a due date is no operation's time.
  EXPECT_EQ(repair.lastOperationMs, std::optional<std::int64_t>(sold + 2 * 60000));
  EXPECT_TRUE(repairStoreLogs(profile.path(), kNow).repaired.empty());
}

TEST(StoreLogRepair, AKeptFileNeverReplacesAnotherOfTheSameMoment) {
  TempDir profile;
  const fs::path store = makeStoreFolder(profile.path(), kShop, kManifest, {{9, withTail(kTwo, kTornHeader)}});
  const fs::path first = onlyRepair(repairStoreLogs(profile.path(), kNow)).logs.at(0).cutOff;
  writeLog(store / "000009.log", withTail(kTwo, {1, 2, 3}));
  const fs::path second = onlyRepair(repairStoreLogs(profile.path(), kNow)).logs.at(0).cutOff;
  EXPECT_NE(first, second);
  EXPECT_EQ(readLog(first), kTornHeader);
  EXPECT_EQ(readLog(second), (Log{1, 2, 3}));
}

TEST(StoreLogRepair, OnlyTheLogsTheStoreReplaysAndAfterADamagedOneNothing) {
  TempDir profile;
  // Log 5 is the previous log, 9 and 10 the current ones; 7 is in a table already.
  const Log manifest = manifestOf({versionEdit(0, 0), versionEdit(9, 2000, 5)});
  const Log older = withTail(batchLog(1000, 4), kTornHeader);
  const Log live = batchLog(2001, 5);
  Log damaged = live;
  damaged[damaged.size() - 1] ^= 0x01;
  const Log newer = batchLog(2016, 3);
  const fs::path store = makeStoreFolder(profile.path(), kShop, manifest, {{5, batchLog(900, 2)}, {7, older}, {9, damaged}, {10, newer}});

  const StoreRepair repair = onlyRepair(repairStoreLogs(profile.path(), kNow));
  ASSERT_EQ(repair.logs.size(), 2u);
  EXPECT_EQ(repair.logs[0].file, store / "000009.log");
  EXPECT_FALSE(repair.logs[0].droppedValidRecords);
  EXPECT_EQ(repair.logs[1].file, store / "000010.log");
  EXPECT_EQ(repair.logs[1].why, "follows a log cut at its damage");
  EXPECT_TRUE(repair.logs[1].droppedValidRecords);
  EXPECT_TRUE(repair.droppedValidRecords);
  EXPECT_EQ(readLog(store / "000010.log"), Log{});
  ASSERT_TRUE(repair.logs[1].original);
  EXPECT_EQ(readLog(*repair.logs[1].original), newer);
  EXPECT_EQ(repair.logs[1].cutOff, *repair.logs[1].original);
  EXPECT_EQ(readLog(store / "000007.log"), older);
  EXPECT_EQ(readLog(store / "000005.log"), batchLog(900, 2));
}

TEST(StoreLogRepair, TheManifestsDamagedEndIsCutButDamageBeforeItsEndIsLeftToTheStore) {
  TempDir profile;
  const Log tornManifest = withTail(kManifest, kTornHeader);
  const fs::path store = makeStoreFolder(profile.path(), kShop, tornManifest, {{9, kTwo}});
  StoreRepair repair = onlyRepair(repairStoreLogs(profile.path(), kNow));
  ASSERT_EQ(repair.logs.size(), 1u);
  EXPECT_EQ(repair.logs[0].file, store / "MANIFEST-000002");
  EXPECT_EQ(readLog(store / "MANIFEST-000002"), kManifest);

  // Edits after the damage, or no whole edit before it: the store's to report.
  for (const Log& manifest : {flipped(kManifest, 20), zeroed(kManifest, 7, 20)}) {
    Log flippedLog = kTwo;
    flippedLog[310] ^= 1;
    writeLog(store / "MANIFEST-000002", manifest);
    writeLog(store / "000009.log", flippedLog);
    const StoreLogsReport report = repairStoreLogs(profile.path(), kNow);
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_NE(report.leftAlone[0].find("MANIFEST-000002: damaged before its end ("), std::string::npos) << report.leftAlone[0];
    EXPECT_EQ(readLog(store / "MANIFEST-000002"), manifest);
    // Without its MANIFEST's word, the newest log is still read.
    EXPECT_EQ(onlyRepair(report).logs.at(0).file, store / "000009.log");
  }
}

TEST(StoreLogRepair, AStoreThatAnotherProcessHoldsIsLeftAlone) {
  TempDir profile;
  const Log torn = withTail(kTwo, kTornHeader);
  const fs::path store = makeStoreFolder(profile.path(), kShop, kManifest, {{9, torn}});
  LockHolder holder(store / "LOCK");
  ASSERT_TRUE(holder.held());
  const StoreLogsReport report = repairStoreLogs(profile.path(), kNow);
  EXPECT_TRUE(report.repaired.empty());
  EXPECT_EQ(report.leftAlone, std::vector<std::string>{store.string() + ": in use or without its lock file"});
  EXPECT_EQ(readLog(store / "000009.log"), torn);
  holder.release();
  EXPECT_EQ(repairStoreLogs(profile.path(), kNow).repaired.size(), 1u);
  EXPECT_EQ(readLog(store / "000009.log"), kTwo);
}

TEST(StoreLogRepair, NoLinkIsFollowed) {
  VELORANE_SKIP_WHERE_LINKS_ARE_FOLLOWED();
  TempDir profile, elsewhere;
  const Log torn = withTail(kTwo, kTornHeader);
  const fs::path store = makeStoreFolder(profile.path(), kShop, kManifest, {{9, kTwo}});
  writeLog(elsewhere / "000010.log", torn);
  VELORANE_LINK_OR_SKIP(elsewhere / "000010.log", store / "000010.log");
  // A linked store folder is not one of the engine's: it is not entered.
  fs::create_directories(elsewhere / "store");
  writeLog(elsewhere / "store" / "000001.log", torn);
  VELORANE_LINK_OR_SKIP(elsewhere / "store", profile / "IndexedDB" / "linked_0.indexeddb.leveldb");
  const StoreLogsReport report = repairStoreLogs(profile.path(), kNow);
  EXPECT_TRUE(report.repaired.empty());
  ASSERT_EQ(report.leftAlone.size(), 1u);
  EXPECT_EQ(report.leftAlone[0].rfind((store / "000010.log").string() + ": ", 0), 0u) << report.leftAlone[0];
  EXPECT_EQ(readLog(elsewhere / "000010.log"), torn);
  EXPECT_EQ(readLog(elsewhere / "store" / "000001.log"), torn);
}

TEST(StoreLogRepair, NothingOutsideTheProfilesStores) {
  TempDir profile;
  const Log torn = withTail(kTwo, kTornHeader);
  const fs::path store = makeStoreFolder(profile.path(), kShop, kManifest, {{9, torn}});
  // Not store folders: a file with a store's name, the blob folder, a log in it.
  writeText(profile / "IndexedDB" / "file_0.indexeddb.leveldb", "x");
  const fs::path blob = profile / "IndexedDB" / "velorane_localhost_0.indexeddb.blob";
  fs::create_directories(blob);
  writeLog(blob / "000001.log", torn);
  // A relative profile would be read from wherever the program was started.
  const fs::path before = fs::current_path();
  fs::current_path(profile.path());
  const bool none = repairStoreLogs(fs::path(), kNow).repaired.empty() && repairStoreLogs(".", kNow).repaired.empty();
  fs::current_path(before);
  EXPECT_TRUE(none);
  EXPECT_EQ(readLog(store / "000009.log"), torn);
  const StoreLogsReport report = repairStoreLogs(profile.path(), kNow);
  ASSERT_EQ(report.repaired.size(), 1u);
  EXPECT_EQ(report.repaired[0].store, store);
  EXPECT_EQ(readLog(blob / "000001.log"), torn);
}

}  // namespace
}  // namespace velorane
