// Where a log of the record store stops being a prefix the store reads whole: every shape of
// damage a hard stop, a power cut or the disk can leave, at and across the 32 KiB block edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/leveldb_log.hpp"
#include "core/leveldb_records.hpp"
#include "core/operation_time.hpp"
#include "leveldb_fixture.hpp"

namespace velorane {
namespace {
using namespace test;
using Fault = LogCheck::Fault;

// A log with where each of its records starts and ends (first byte of its first fragment, byte
// after its last).
struct Spanned {
  Log log;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // The record that holds byte `at`, or the next one when `at` is in a block's trailer.
  std::size_t startOfRecordAt(std::size_t at) const {
    for (const auto& [start, end] : spans) {
      if (at < end) return start;
    }
    return log.size();
  }
};

Spanned spanned(const std::vector<std::size_t>& sizes) {
  Spanned out;
  for (std::size_t size : sizes) {
    std::size_t start = out.log.size();
    if (kBlock - start % kBlock < 7) start += kBlock - start % kBlock;  // after the trailer
    addRecord(out.log, size, std::uint8_t(0x41 + out.spans.size() % 26));
    out.spans.emplace_back(start, out.log.size());
  }
  return out;
}

// Records of 1,000 to 9,000 bytes over four blocks, some across their edges; then one of three blocks.
const Spanned kMany = [] {
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 40; ++i) sizes.push_back(1000 + std::size_t(i % 9) * 1000 % 9000);
  sizes.push_back(80000);
  sizes.push_back(500);
  return spanned(sizes);
}();
const Log kTwo = logOf({300, 40});
const Log kBig = logOf({300, 70000});  // the second record: first, middle and last fragments
// A whole header (a full record of 200 bytes) with no payload: a kill between the two writes.
const Log kTornHeader = {0x5a, 0x17, 0xc3, 0x09, 200, 0, kFull};

LogCheck check(const Log& log) { return checkLog(log.data(), log.size()); }

TEST(StoreLogCheck, TheChecksumIsTheStoresMaskedCrc32c) {
  // CRC-32C of "123456789" is 0xE3069283; the store masks it before writing.
  const std::string digits = "23456789";
  const std::uint32_t crc = 0xE3069283u;
  const std::uint32_t masked = ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
  EXPECT_EQ(maskedRecordChecksum('1', reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), masked);
}

TEST(StoreLogCheck, LogsThatEndAfterAWholeRecordAreWhole) {
  EXPECT_EQ(check({}).fault, Fault::None);
  EXPECT_EQ(check(logOf({100})).fault, Fault::None);
  EXPECT_EQ(check(logOf({100, 5000, 0, 70000, 12})).fault, Fault::None);
  EXPECT_EQ(check(kMany.log).fault, Fault::None);
  EXPECT_EQ(check(kMany.log).cutAt, kMany.log.size());
  // A record that leaves fewer than 7 bytes in its block: the trailer comes with the next record.
  const Log toTrailer = logOf({kBlock - 7 - 3});
  EXPECT_EQ(toTrailer.size() % kBlock, kBlock - 3);
  EXPECT_EQ(check(toTrailer).fault, Fault::None);
  EXPECT_EQ(check(withTail(toTrailer, {0, 0})).fault, Fault::None);
  // The reader never looks at a trailer: whatever it holds, the next block's records count.
  Log strayTrailer = withTail(toTrailer, {0xAA, 0xAA, 0xAA});
  addRecord(strayTrailer, 100);
  EXPECT_EQ(check(strayTrailer).fault, Fault::None);
  // Ending exactly at a block's end.
  EXPECT_EQ(check(logOf({kBlock - 7})).fault, Fault::None);
  // An empty first fragment in the last 7 bytes of a block, then a whole record: older writers.
  Log emptyFirst = logOf({kBlock - 14});
  putHeader(emptyFirst, kFirst, nullptr, 0);
  ASSERT_EQ(emptyFirst.size(), kBlock);
  addRecord(emptyFirst, 50);
  EXPECT_EQ(check(emptyFirst).fault, Fault::None);
}

struct Damage {
  const char* what;
  Log log;
  std::size_t cutAt;
  bool validAfter;
  Fault fault = Fault::None;  // None: any fault but None
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class StoreLogDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(StoreLogDamage, IsCutAtItsFirstFailingRecord) {
  const Damage& damage = GetParam();
  const LogCheck found = check(damage.log);
  if (damage.fault == Fault::None) {
    EXPECT_NE(found.fault, Fault::None);
  } else {
    EXPECT_EQ(found.fault, damage.fault) << faultText(found.fault);
  }
  EXPECT_EQ(found.cutAt, damage.cutAt);
  EXPECT_EQ(found.validAfter, damage.validAfter);
  EXPECT_GE(found.faultAt, found.cutAt);
  // What is kept reads whole, every record of it.
  const Log kept(damage.log.begin(), damage.log.begin() + std::ptrdiff_t(found.cutAt));
  EXPECT_EQ(check(kept).fault, Fault::None);
  const std::size_t read = forEachRecord(damage.log.data(), damage.log.size(), [](const Bytes&) {});
  EXPECT_EQ(read, forEachRecord(kept.data(), kept.size(), [](const Bytes&) {}));
}

const std::size_t kLastStart = kMany.spans.back().first;
const std::size_t kBigStart = kMany.spans[kMany.spans.size() - 2].first;  // the record of three blocks

std::vector<Damage> flips() {
  // Thirteen bytes: each part of a header, payloads, fragments on both sides of block edges, the last.
  std::vector<std::size_t> at = {0, 4, 5, 6, 7, 3000, kBlock - 1, kBlock, kBlock + 6, 2 * kBlock + 100, kBigStart + 3,
                                 kBigStart + 40000, kMany.log.size() - 1};
  std::vector<Damage> cases;
  for (std::size_t byte : at) {
    const std::size_t start = kMany.startOfRecordAt(byte);
    cases.push_back({"a byte changed", flipped(kMany.log, byte), start, start != kLastStart});
  }
  return cases;
}

std::vector<Damage> damages() {
  std::vector<Damage> cases = {
      // A hard stop: the file ends inside a record.
      {"a header without its payload", withTail(kTwo, kTornHeader), kTwo.size(), false, Fault::Unfinished},
      {"a header cut short", withTail(kTwo, {0x5a, 0x17, 0xc3}), kTwo.size(), false, Fault::Unfinished},
      {"a payload cut short", cut(kTwo, 10), 307, false, Fault::Unfinished},
      {"a log of one torn record", cut(logOf({300}), 1), 0, false, Fault::Unfinished},
      {"a log of one torn header", kTornHeader, 0, false, Fault::Unfinished},
      {"a fragmented record without its last fragment", Log(kBig.begin(), kBig.begin() + 2 * kBlock), 307, false, Fault::Unfinished},
      {"a fragmented record with its last fragment cut short", cut(kBig, 5), 307, false, Fault::Unfinished},
      {"a first fragment, then a header cut short", withTail(Log(kBig.begin(), kBig.begin() + kBlock), {1, 2}), 307, false, Fault::Unfinished},
      // A power cut: the new length on the disk, zeros or stale bytes where the data was lost.
      {"the last record's payload zeroed, its header kept", zeroed(kTwo, 314, kTwo.size()), 307, false, Fault::Checksum},
      {"a record of three blocks zeroed after its first header", zeroed(kBig, 314, kBig.size()), 307, false, Fault::Checksum},
      {"zeros from inside a record of three blocks to the end", zeroed(kBig, 40000, kBig.size()), 307, false, Fault::Checksum},
      {"zeros from a block edge inside a record to the end", zeroed(kBig, kBlock, kBig.size()), 307, false, Fault::Zeros},
      {"the last 4 KiB zeroed", zeroed(kMany.log, kMany.log.size() - 4096, kMany.log.size()), kMany.startOfRecordAt(kMany.log.size() - 4096), false},
      {"the last 4 KiB of a record that ends on a block edge zeroed", zeroed(logOf({100, 2 * kBlock - 121}), 2 * kBlock - 4096, 2 * kBlock), 107, false},
      {"zeros where the next record should start", withTail(kTwo, Log(512, 0)), kTwo.size(), false, Fault::Zeros},
      {"40,000 stray bytes after the end", withTail(kMany.log, stray(40000)), kMany.log.size(), false},
      {"40,000 stray bytes after a block edge", withTail(logOf({kBlock - 7}), stray(40000)), kBlock, false},
      {"stale bytes in the last record's payload", [] {
         Log log = kTwo;
         const Log old = stray(40);
         std::copy(old.begin(), old.end(), log.begin() + 314);
         return log;
       }(), 307, false, Fault::Checksum},
      // Only zeros, or nothing.
      {"a log that is one zero byte", Log(1, 0), 0, false, Fault::Unfinished},
      {"a log that is only zeros", Log(7, 0), 0, false, Fault::Zeros},
      {"a log that is a block of zeros", Log(kBlock, 0), 0, false, Fault::Zeros},
      {"a log that is three blocks of zeros", Log(100000, 0), 0, false, Fault::Zeros},
      // Damage with records after it that pass their checks.
      {"a hole of zeros at a record's start", zeroed(kMany.log, kMany.spans[5].first, kMany.spans[5].first + 4096), kMany.spans[5].first, true},
      {"a hole of zeros inside the last block", zeroed(kMany.log, kLastStart + 10, kLastStart + 20), kLastStart, false, Fault::Checksum},
      {"a hole of zeros from inside one block into the next", zeroed(kMany.log, kBlock - 2000, kBlock + 3000), kMany.startOfRecordAt(kBlock - 2000), true},
      {"records appended behind a torn header", [] {
         Log log = withTail(kTwo, kTornHeader);
         addRecord(log, 500);
         return log;
       }(), kTwo.size(), true, Fault::Checksum},
      {"a last fragment with no first one", [] {
         Log log;
         const Log payload(10, 0x61);
         putHeader(log, kLast, payload.data(), payload.size());
         log.insert(log.end(), payload.begin(), payload.end());
         addRecord(log, 20);
         return log;
       }(), 0, true, Fault::FragmentOrder},
      {"a whole record where a fragment should go on", [] {
         Log log = Log(kBig.begin(), kBig.begin() + kBlock);
         addRecord(log, 30);
         return log;
       }(), 307, true, Fault::FragmentOrder},
      {"a record type the writer never writes", [] {
         Log log;
         const Log payload(10, 0x61);
         putHeader(log, 9, payload.data(), payload.size());
         log.insert(log.end(), payload.begin(), payload.end());
         return log;
       }(), 0, false, Fault::Type},
      {"a length raised past the file's end with whole records behind it", [] {
         Log log = logOf({300, 300, 300});
         log[4] = 0xD0;  // 2,000 bytes: past the file, inside its block
         log[5] = 0x07;
         return log;
       }(), 0, true, Fault::Length},
      {"a length past the end of a whole block", [] {
         Log log = logOf({100});
         log[4] = 0xFF;
         log[5] = 0xFF;
         log.resize(kBlock + 50, 0x61);
         return log;
       }(), 0, false, Fault::Length},
  };
  for (Damage& flip : flips()) cases.push_back(std::move(flip));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreLogDamage, ::testing::ValuesIn(damages()));

TEST(StoreLogRecords, EachWholeRecordOnceItsFragmentsAreJoined) {
  std::vector<std::size_t> sizes;
  forEachRecord(kMany.log.data(), kMany.log.size(), [&](const Bytes& record) { sizes.push_back(record.size()); });
  ASSERT_EQ(sizes.size(), kMany.spans.size());
  EXPECT_EQ(sizes[sizes.size() - 2], 80000u);
  // A damaged record ends the walk.
  EXPECT_EQ(forEachRecord(zeroed(kTwo, 314, 320).data(), kTwo.size(), [](const Bytes&) {}), 1u);
}

TEST(StoreRecords, SequenceNumbersOfBatchesAndEdits) {
  EXPECT_EQ(writeBatchHeader(Log(11, 0)), std::nullopt);
  const std::optional<WriteBatchHeader> header = writeBatchHeader(batch(0x0102030405ull, 7));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->sequence, 0x0102030405ull);
  EXPECT_EQ(header->count, 7u);
  // Batches of 3 entries from 1000: the last holds 1000 + 3 × 9 + 2.
  const Log log = batchLog(1000, 10);
  EXPECT_EQ(highestSequenceInLog(log.data(), log.size()), std::optional<std::uint64_t>(1029));
  EXPECT_EQ(highestSequenceInLog(nullptr, 0), std::nullopt);

  ManifestState state;
  EXPECT_TRUE(readVersionEdit(versionEdit(5, 900, 4), state));
  EXPECT_TRUE(readVersionEdit(versionEdit(7, std::nullopt), state));
  EXPECT_EQ(state.logNumber, std::optional<std::uint64_t>(7));
  EXPECT_EQ(state.prevLogNumber, std::optional<std::uint64_t>(4));
  EXPECT_EQ(state.lastSequence, std::optional<std::uint64_t>(900));
  EXPECT_FALSE(readVersionEdit(Log{42, 1}, state));
  const Log manifest = manifestOf({versionEdit(0, 0), versionEdit(5, 900), versionEdit(7, 1200)});
  EXPECT_EQ(highestSequenceInManifest(manifest.data(), manifest.size()), std::optional<std::uint64_t>(1200));
}

TEST(OperationTime, TheLatestDateOfARecordThatIsNotADeadlineNorLaterThanTheLog) {
  const double sale = 1797580800000.0;  // 2026-12-18 08:00 UTC
  Log record = batch(1, 1);
  for (const Log& part : {datedProperty("date", sale - 60000), datedProperty("paymentDate", sale), datedProperty("dueDate", sale + 86400000.0),
                          datedProperty("nextDueDate", sale + 3600000.0), datedProperty("lastUpdated", sale + 7200000.0)}) {
    record.insert(record.end(), part.begin(), part.end());
  }
  EXPECT_EQ(latestOperationTime(record, std::int64_t(sale) + 1000), std::optional<std::int64_t>(std::int64_t(sale)));
  EXPECT_EQ(latestOperationTime(record, std::int64_t(sale) + 7200000), std::optional<std::int64_t>(std::int64_t(sale) + 7200000));
  // Not a date: a fraction of a millisecond, before 2000, not after a plain property name.
  for (const Log& odd : {datedProperty("date", sale + 0.5), datedProperty("date", 1000.0), datedProperty("da te", sale), Log{'D', 0, 0, 0, 0, 0, 0, 0, 0}}) {
    EXPECT_EQ(latestOperationTime(odd, std::int64_t(sale) * 2), std::nullopt);
  }
}

}  // namespace
}  // namespace velorane
