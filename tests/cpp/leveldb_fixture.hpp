#pragma once

// Record stores as the web engine leaves them, built byte by byte for the tests: logs of 32 KiB
// blocks (leveldb_log.hpp), write batches with their sequence numbers, MANIFEST edits, and store
// folders with their LOCK, CURRENT, MANIFEST, logs and tables.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/leveldb_log.hpp"
#include "test_support.hpp"

namespace velorane::test {

using Log = std::vector<std::uint8_t>;

inline constexpr std::size_t kBlock = 32768;
enum : std::uint8_t { kFull = 1, kFirst = 2, kMiddle = 3, kLast = 4 };

inline void putHeader(Log& log, std::uint8_t type, const std::uint8_t* payload, std::size_t size) {
  const std::uint32_t crc = maskedRecordChecksum(type, payload, size);
  for (int shift = 0; shift < 32; shift += 8) log.push_back(std::uint8_t(crc >> shift));
  log.push_back(std::uint8_t(size & 0xFF));
  log.push_back(std::uint8_t(size >> 8));
  log.push_back(type);
}

// Appends a record as the store's writer does: fragments across blocks, zero trailers.
inline void addPayload(Log& log, const Log& payload) {
  const std::size_t size = payload.size();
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

inline void addRecord(Log& log, std::size_t size, std::uint8_t fill = 0x61) { addPayload(log, Log(size, fill)); }

inline Log logOf(std::initializer_list<std::size_t> sizes) {
  Log log;
  for (std::size_t size : sizes) addRecord(log, size);
  return log;
}

inline Log cut(Log log, std::size_t removed) {
  log.resize(log.size() - removed);
  return log;
}

inline Log withTail(Log log, const Log& tail) {
  log.insert(log.end(), tail.begin(), tail.end());
  return log;
}

inline Log zeroed(Log log, std::size_t from, std::size_t to) {
  std::fill(log.begin() + std::ptrdiff_t(from), log.begin() + std::ptrdiff_t(std::min(to, log.size())), 0);
  return log;
}

inline Log flipped(Log log, std::size_t at) {
  log[at] ^= 0x10;
  return log;
}

// Bytes no writer wrote: what the disk held before, from a fixed seed.
inline Log stray(std::size_t size, std::uint32_t seed = 20261218) {
  Log out(size);
  for (std::uint8_t& byte : out) {
    seed = seed * 1664525u + 1013904223u;
    byte = std::uint8_t(seed >> 24);
  }
  return out;
}

// A write batch: its first sequence number, its entry count, then entries (here one opaque run).
inline Log batch(std::uint64_t sequence, std::uint32_t count, const Log& entries = Log(20, 0x62)) {
  Log out;
  for (int i = 0; i < 8; ++i) out.push_back(std::uint8_t(sequence >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(count >> (8 * i)));
  out.insert(out.end(), entries.begin(), entries.end());
  return out;
}

inline void putVarint(Log& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(std::uint8_t(value | 0x80));
    value >>= 7;
  }
  out.push_back(std::uint8_t(value));
}

// A MANIFEST's version edit: the comparator's name, then what is given.
inline Log versionEdit(std::optional<std::uint64_t> logNumber, std::optional<std::uint64_t> lastSequence,
                       std::optional<std::uint64_t> prevLogNumber = std::nullopt) {
  Log out;
  const std::string comparator = "idb_cmp1";
  putVarint(out, 1);
  putVarint(out, comparator.size());
  out.insert(out.end(), comparator.begin(), comparator.end());
  if (logNumber) {
    putVarint(out, 2);
    putVarint(out, *logNumber);
  }
  if (prevLogNumber) {
    putVarint(out, 9);
    putVarint(out, *prevLogNumber);
  }
  putVarint(out, 3);
  putVarint(out, 40);
  if (lastSequence) {
    putVarint(out, 4);
    putVarint(out, *lastSequence);
  }
  return out;
}

// A property of a record as the engine's structured clone writes it: name, then a date.
inline Log datedProperty(const std::string& name, double ms) {
  Log out{'"', std::uint8_t(name.size())};
  out.insert(out.end(), name.begin(), name.end());
  out.push_back('D');
  std::uint8_t raw[8];
  std::memcpy(raw, &ms, 8);
  out.insert(out.end(), raw, raw + 8);
  return out;
}

inline void writeLog(const std::filesystem::path& file, const Log& log) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(log.data()), std::streamsize(log.size()));
}

inline Log readLog(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Log(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Logs of batches from `first`, each `count` entries: the whole run's records.
inline Log batchLog(std::uint64_t first, int batches, std::uint32_t count = 3, std::size_t entryBytes = 300) {
  Log log;
  for (int i = 0; i < batches; ++i) addPayload(log, batch(first + std::uint64_t(i) * count, count, Log(entryBytes, std::uint8_t(0x40 + i % 50))));
  return log;
}

inline Log manifestOf(std::initializer_list<Log> edits) {
  Log log;
  for (const Log& edit : edits) addPayload(log, edit);
  return log;
}

// A store folder: LOCK, CURRENT naming MANIFEST-000002, the logs given by number.
inline std::filesystem::path makeStoreFolder(const std::filesystem::path& profile, const std::string& name, const Log& manifest,
                                            const std::vector<std::pair<int, Log>>& logs) {
  const std::filesystem::path store = profile / "IndexedDB" / name;
  std::filesystem::create_directories(store);
  writeText(store / "LOCK", "");
  writeText(store / "CURRENT", "MANIFEST-000002\n");
  writeLog(store / "MANIFEST-000002", manifest);
  for (const auto& [number, log] : logs) {
    std::string file = std::to_string(number);
    file = std::string(6 - std::min<std::size_t>(6, file.size()), '0') + file + ".log";
    writeLog(store / file, log);
  }
  return store;
}

// Every file under a folder, by path relative to it.
inline std::vector<std::string> filesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(std::filesystem::relative(it->path(), folder).generic_string() + (it->is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velorane::test
