// The end of the record store's logs after a hard stop: what is cut (only a record the store
// itself would skip), what is never touched (a damaged file, an older log, a store in use).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/leveldb_log.hpp"
#include "core/store_logs.hpp"
#include "test_support.hpp"

namespace velorane {
namespace {
namespace fs = std::filesystem;
using Log = std::vector<std::uint8_t>;

constexpr std::size_t kBlock = 32768;
enum : std::uint8_t { kFull = 1, kFirst = 2, kMiddle = 3, kLast = 4 };

void putHeader(Log& log, std::uint8_t type, const std::uint8_t* payload, std::size_t size) {
  const std::uint32_t crc = maskedRecordChecksum(type, payload, size);
  for (int shift = 0; shift < 32; shift += 8) log.push_back(std::uint8_t(crc >> shift));
  log.push_back(std::uint8_t(size & 0xFF));
  log.push_back(std::uint8_t(size >> 8));
  log.push_back(type);
}

// Appends a record as the store's writer does: fragments across blocks, zero trailers.
void addRecord(Log& log, std::size_t size, std::uint8_t fill = 0x61) {
  const Log payload(size, fill);
  std::size_t done = 0;
  bool begin = true;
  do {
    std::size_t left = kBlock - log.size() % kBlock;
    if (left < 7) {
      log.insert(log.end(), left, 0);
      left = kBlock;
    }
    const std::size_t fragment = std::min(size - done, left - 7);
    const bool end = done + fragment == size;
    putHeader(log, begin && end ? kFull : begin ? kFirst : end ? kLast : kMiddle, payload.data() + done, fragment);
    log.insert(log.end(), payload.begin() + std::ptrdiff_t(done), payload.begin() + std::ptrdiff_t(done + fragment));
    done += fragment;
    begin = false;
  } while (done < size);
}

Log logOf(std::initializer_list<std::size_t> sizes) {
  Log log;
  for (std::size_t size : sizes) addRecord(log, size);
  return log;
}

LogEnd scan(const Log& log) { return scanLogEnd(log.data(), log.size()); }

Log cut(Log log, std::size_t removed) {
  log.resize(log.size() - removed);
  return log;
}

Log withTail(Log log, const Log& tail) {
  log.insert(log.end(), tail.begin(), tail.end());
  return log;
}

// A whole header (a full record of 200 bytes) with no payload: a kill between the two writes.
const Log kTornHeader = {0x5a, 0x17, 0xc3, 0x09, 200, 0, kFull};

TEST(StoreLogEnd, TheChecksumIsTheStoresMaskedCrc32c) {
  // CRC-32C of "123456789" is 0xE3069283; the store masks it before writing.
  const std::string digits = "23456789";
  const std::uint32_t crc = 0xE3069283u;
  const std::uint32_t masked = ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
  EXPECT_EQ(maskedRecordChecksum('1', reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), masked);
}

TEST(StoreLogEnd, LogsThatEndAfterAWholeRecordAreWhole) {
  EXPECT_EQ(scan({}).kind, LogEnd::Kind::Whole);
  EXPECT_EQ(scan(logOf({100})).kind, LogEnd::Kind::Whole);
  EXPECT_EQ(scan(logOf({100, 5000, 0, 70000, 12})).kind, LogEnd::Kind::Whole);
  // A record that leaves fewer than 7 bytes in its block: the trailer comes with the next record.
  const Log toTrailer = logOf({kBlock - 7 - 3});
  EXPECT_EQ(toTrailer.size() % kBlock, kBlock - 3);
  EXPECT_EQ(scan(toTrailer).kind, LogEnd::Kind::Whole);
  EXPECT_EQ(scan(withTail(toTrailer, {0, 0})).kind, LogEnd::Kind::Whole);
  // Ending exactly at a block's end.
  EXPECT_EQ(scan(logOf({kBlock - 7})).kind, LogEnd::Kind::Whole);
}

struct Unfinished {
  const char* what;
  Log log;
  std::size_t keep;
};

void PrintTo(const Unfinished& unfinished, std::ostream* out) { *out << unfinished.what; }

class StoreLogUnfinished : public ::testing::TestWithParam<Unfinished> {};

TEST_P(StoreLogUnfinished, IsCutBackToItsLastWholeRecord) {
  const LogEnd end = scan(GetParam().log);
  EXPECT_EQ(end.kind, LogEnd::Kind::Unfinished) << GetParam().what;
  EXPECT_EQ(end.keep, GetParam().keep) << GetParam().what;
  // What is kept ends whole.
  Log kept = GetParam().log;
  kept.resize(end.keep);
  EXPECT_EQ(scan(kept).kind, LogEnd::Kind::Whole) << GetParam().what;
}

const Log kTwo = logOf({300, 40});
const Log kBig = logOf({300, 70000});  // the second record: first, middle and last fragments

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLogUnfinished,
    ::testing::Values(
        Unfinished{"a header without its payload", withTail(kTwo, kTornHeader), kTwo.size()},
        Unfinished{"a header cut short", withTail(kTwo, {0x5a, 0x17, 0xc3}), kTwo.size()},
        Unfinished{"a payload cut short", cut(kTwo, 10), 307},
        Unfinished{"the only record, cut short", cut(logOf({300}), 1), 0},
        Unfinished{"a fragmented record without its last fragment", Log(kBig.begin(), kBig.begin() + 2 * kBlock), 307},
        Unfinished{"a fragmented record with its last fragment cut short", cut(kBig, 5), 307},
        Unfinished{"a first fragment, then a header cut short", withTail(Log(kBig.begin(), kBig.begin() + kBlock), {1, 2}), 307},
        Unfinished{"zeros where the next record should start", withTail(kTwo, Log(512, 0)), kTwo.size()}));

TEST(StoreLogEnd, ADamagedRecordBeforeTheEndIsLeftToTheStore) {
  Log flipped = logOf({300, 40, 40});
  flipped[20] ^= 0x01;
  EXPECT_EQ(scan(flipped).kind, LogEnd::Kind::Damaged);
  // What appending behind an unfinished record leaves: the store reports it, not ours to mend.
  Log appended = withTail(kTwo, kTornHeader);
  addRecord(appended, 500);
  EXPECT_EQ(scan(appended).kind, LogEnd::Kind::Damaged);
  // A last fragment with no first one, and a record type the writer never writes.
  Log orphan;
  const Log payload(10, 0x61);
  putHeader(orphan, kLast, payload.data(), payload.size());
  orphan.insert(orphan.end(), payload.begin(), payload.end());
  EXPECT_EQ(scan(orphan).kind, LogEnd::Kind::Damaged);
  Log unknown;
  putHeader(unknown, 9, payload.data(), payload.size());
  unknown.insert(unknown.end(), payload.begin(), payload.end());
  EXPECT_EQ(scan(unknown).kind, LogEnd::Kind::Damaged);
  // A length past the end of a whole block.
  Log tooLong = logOf({100});
  tooLong[4] = 0xFF;
  tooLong[5] = 0xFF;
  tooLong.resize(kBlock + 50, 0x61);
  EXPECT_EQ(scan(tooLong).kind, LogEnd::Kind::Damaged);
}

void writeLog(const fs::path& file, const Log& log) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(log.data()), std::streamsize(log.size()));
}

Log readLog(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Log(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StoreLogFile, OnlyAnUnfinishedEndIsCut) {
  test::TempDir tmp;
  std::string problem;
  writeLog(tmp / "torn.log", withTail(kTwo, kTornHeader));
  EXPECT_EQ(settleLogFile(tmp / "torn.log", problem), std::optional<std::uint64_t>(kTornHeader.size()));
  EXPECT_EQ(readLog(tmp / "torn.log"), kTwo);

  writeLog(tmp / "whole.log", kTwo);
  EXPECT_EQ(settleLogFile(tmp / "whole.log", problem), std::nullopt);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(readLog(tmp / "whole.log"), kTwo);

  Log damaged = withTail(kTwo, kTornHeader);
  addRecord(damaged, 500);
  writeLog(tmp / "damaged.log", damaged);
  EXPECT_EQ(settleLogFile(tmp / "damaged.log", problem), std::nullopt);
  EXPECT_EQ(problem, "damaged before its end");
  EXPECT_EQ(readLog(tmp / "damaged.log"), damaged);

}

TEST(StoreLogFile, ALinkIsNotFollowed) {
  VELORANE_SKIP_WHERE_LINKS_ARE_FOLLOWED();
  test::TempDir tmp;
  writeLog(tmp / "torn.log", withTail(kTwo, kTornHeader));
  VELORANE_LINK_OR_SKIP(tmp / "torn.log", tmp / "link.log");
  std::string problem;
  EXPECT_EQ(settleLogFile(tmp / "link.log", problem), std::nullopt);
  EXPECT_NE(problem, "");
  EXPECT_EQ(readLog(tmp / "torn.log"), withTail(kTwo, kTornHeader));
}

// A profile's store as the engine leaves it: LOCK, CURRENT naming the MANIFEST, logs.
fs::path makeStore(const fs::path& profile, const std::string& name, const Log& manifest, const Log& activeLog,
                   const Log& olderLog) {
  const fs::path store = profile / "IndexedDB" / name;
  fs::create_directories(store);
  test::writeText(store / "LOCK", "");
  test::writeText(store / "CURRENT", "MANIFEST-000002\n");
  writeLog(store / "MANIFEST-000002", manifest);
  writeLog(store / "000009.log", activeLog);
  writeLog(store / "000007.log", olderLog);
  return store;
}

TEST(StoreLogs, TheActiveLogAndTheManifestOfEachStoreAreSettled) {
  test::TempDir profile;
  const Log torn = withTail(kTwo, kTornHeader);
  const fs::path shop = makeStore(profile.path(), "velorane_localhost_0.indexeddb.leveldb", cut(kBig, 3), torn, torn);
  const fs::path other = makeStore(profile.path(), "http_127.0.0.1_8080.indexeddb.leveldb", kTwo, kTwo, kTwo);
  fs::create_directories(profile / "IndexedDB" / "velorane_localhost_0.indexeddb.blob");

  const StoreLogsReport report = settleStoreLogs(profile.path());
  ASSERT_EQ(report.settled.size(), 2u);
  EXPECT_EQ(report.leftAlone, std::vector<std::string>{});
  EXPECT_EQ(readLog(shop / "000009.log"), kTwo);
  EXPECT_EQ(readLog(shop / "MANIFEST-000002"), logOf({300}));
  // An older log is read once more by the store and then deleted: it is never appended to.
  EXPECT_EQ(readLog(shop / "000007.log"), torn);
  EXPECT_EQ(readLog(other / "000009.log"), kTwo);

  EXPECT_TRUE(settleStoreLogs(profile.path()).settled.empty());
  EXPECT_TRUE(settleStoreLogs(profile / "missing").settled.empty());
}

TEST(StoreLogs, AProfileWithoutAnAbsoluteFolderIsNeverReadFromTheWorkingFolder) {
  test::TempDir profile;
  const Log torn = withTail(kTwo, kTornHeader);
  const fs::path store = makeStore(profile.path(), "velorane_localhost_0.indexeddb.leveldb", kTwo, torn, kTwo);
  const fs::path before = fs::current_path();
  fs::current_path(profile.path());
  const StoreLogsReport fromEmpty = settleStoreLogs(fs::path());
  const StoreLogsReport fromDot = settleStoreLogs(fs::path("."));
  fs::current_path(before);
  EXPECT_TRUE(fromEmpty.settled.empty());
  EXPECT_TRUE(fromDot.settled.empty());
  EXPECT_EQ(readLog(store / "000009.log"), torn);
}

TEST(StoreLogs, AStoreThatAnotherProcessHoldsIsLeftAlone) {
  test::TempDir profile;
  const Log torn = withTail(kTwo, kTornHeader);
  const fs::path store = makeStore(profile.path(), "velorane_localhost_0.indexeddb.leveldb", kTwo, torn, kTwo);
  test::LockHolder holder(store / "LOCK");
  ASSERT_TRUE(holder.held());

  const StoreLogsReport report = settleStoreLogs(profile.path());
  EXPECT_TRUE(report.settled.empty());
  ASSERT_EQ(report.leftAlone.size(), 1u);
  EXPECT_EQ(readLog(store / "000009.log"), torn);

  holder.release();
  EXPECT_EQ(settleStoreLogs(profile.path()).settled.size(), 1u);
  EXPECT_EQ(readLog(store / "000009.log"), kTwo);
}

}  // namespace
}  // namespace velorane
