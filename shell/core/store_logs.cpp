#include "store_logs.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "bytes.hpp"
#include "file_io.hpp"
#include "leveldb_log.hpp"
#include "leveldb_records.hpp"
#include "operation_time.hpp"
#include "store_folders.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

// No operation was written after the log's last write; a little room for the clocks of a
// file system that keeps coarse times.
constexpr std::int64_t kClockRoomMs = 60 * 1000;

struct OpenLog {
  fs::path file;
  OsFile handle;
  Bytes bytes;
  std::optional<std::int64_t> lastWriteMs;
};

std::optional<OpenLog> openLog(const fs::path& file, std::string& problem) {
  FileError error;
  OpenLog log;
  log.file = file;
  log.handle = openStoreFile(file, true, error);
  std::optional<std::uint64_t> size;
  if (log.handle) size = sizeOfFile(log.handle.get(), error);
  if (!size) {
    problem = file.string() + ": " + error.message;
    return std::nullopt;
  }
  if (*size > kMaxLogBytes) {
    problem = file.string() + ": larger than " + std::to_string(kMaxLogBytes) + " bytes";
    return std::nullopt;
  }
  log.bytes.resize(std::size_t(*size));
  for (std::size_t done = 0; done < log.bytes.size();) {
    const long long got = readSome(log.handle.get(), log.bytes.data() + done, log.bytes.size() - done, error);
    if (got <= 0) {
      problem = file.string() + ": " + (got == 0 ? std::string("shorter than its size") : error.message);
      return std::nullopt;
    }
    done += std::size_t(got);
  }
  log.lastWriteMs = lastWriteTimeMs(log.handle.get());
  return log;
}

// Keeps what the cut takes beside the store, then cuts: a stop between the two leaves the file
// as it was, to be cut again at the next start.
bool cutKeeping(OpenLog& log, std::uint64_t cutAt, bool keepOriginal, const std::string& stamp, LogRepair& repair,
                std::string& problem) {
  const fs::path store = log.file.parent_path();
  const fs::path beside = store.parent_path();
  const std::string base = store.filename().string() + "-" + log.file.filename().string();
  const std::string ending = log.file.extension().string();
  repair.file = log.file;
  repair.sizeBefore = log.bytes.size();
  repair.keptBytes = cutAt;
  if (keepOriginal) {
    repair.original = freshName(beside, base + "-before-repair-" + stamp, ending);
    if (const std::optional<FileError> failed = writeFileAtomically(*repair.original, log.bytes.data(), log.bytes.size())) {
      problem = repair.original->string() + ": " + failed->message;
      return false;
    }
  }
  if (keepOriginal && cutAt == 0) {
    repair.cutOff = *repair.original;
  } else {
    repair.cutOff = freshName(beside, base + "-cut-off-" + stamp, ".bin");
    const std::size_t from = std::size_t(cutAt);
    if (const std::optional<FileError> failed = writeFileAtomically(repair.cutOff, log.bytes.data() + from, log.bytes.size() - from)) {
      problem = repair.cutOff.string() + ": " + failed->message;
      return false;
    }
  }
  if (const std::optional<FileError> failed = cutFileAt(log.handle.get(), cutAt)) {
    problem = log.file.string() + ": " + failed->message;
    return false;
  }
  log.bytes.resize(std::size_t(cutAt));
  return true;
}

std::string faultWhy(const LogCheck& check) {
  return std::string(faultText(check.fault)) + " at byte " + std::to_string(check.faultAt);
}

// The MANIFEST that CURRENT names, its damaged end cut; what its edits say when it reads whole.
std::optional<ManifestState> settleManifest(const fs::path& store, const std::string& stamp, StoreRepair& repair,
                                           std::vector<std::string>& leftAlone) {
  const std::optional<fs::path> file = currentManifest(store);
  if (!file) return std::nullopt;
  std::string problem;
  std::optional<OpenLog> manifest = openLog(*file, problem);
  if (!manifest) {
    leftAlone.push_back(problem);
    return std::nullopt;
  }
  const LogCheck check = checkLog(manifest->bytes.data(), manifest->bytes.size());
  if (check.fault != LogCheck::Fault::None) {
    if (check.validAfter || check.cutAt == 0) {
      leftAlone.push_back(file->string() + ": damaged before its end (" + faultWhy(check) + "), left to the store");
      return std::nullopt;
    }
    LogRepair cut;
    cut.why = faultWhy(check);
    cut.unfinishedEnd = check.fault == LogCheck::Fault::Unfinished;
    if (!cutKeeping(*manifest, check.cutAt, false, stamp, cut, problem)) {
      leftAlone.push_back(problem);
      return std::nullopt;
    }
    repair.logs.push_back(std::move(cut));
  }
  ManifestState state;
  bool edits = true;
  forEachRecord(manifest->bytes.data(), manifest->bytes.size(), [&](const Bytes& record) { edits = edits && readVersionEdit(record, state); });
  if (!edits) return std::nullopt;
  return state;
}

// Whether any record of the file passes its checks.
bool holdsValidRecords(const Bytes& bytes) {
  const LogCheck check = checkLog(bytes.data(), bytes.size());
  return (check.fault == LogCheck::Fault::None && !bytes.empty()) || check.cutAt > 0 || check.validAfter;
}

}  // namespace

std::optional<StoreRepair> repairStore(const fs::path& store, std::int64_t nowMs, std::vector<std::string>& leftAlone) {
  const std::string stamp = fileStamp(nowMs);
  StoreRepair repair;
  repair.store = store;
  const std::optional<ManifestState> manifest = settleManifest(store, stamp, repair, leftAlone);

  // The logs the store replays, in its order; without a readable MANIFEST, the newest.
  std::vector<std::pair<std::uint64_t, fs::path>> logs = numberedLogs(store);
  if (manifest) {
    const std::uint64_t from = manifest->logNumber.value_or(0);
    const std::uint64_t previous = manifest->prevLogNumber.value_or(0);
    logs.erase(std::remove_if(logs.begin(), logs.end(), [&](const auto& log) { return log.first < from && (previous == 0 || log.first != previous); }),
               logs.end());
  } else if (!logs.empty()) {
    logs.erase(logs.begin(), logs.end() - 1);
  }
  std::vector<OpenLog> opened;
  std::optional<std::int64_t> lastWrite;
  for (const auto& log : logs) {
    std::string problem;
    std::optional<OpenLog> read = openLog(log.second, problem);
    if (!read) {
      leftAlone.push_back(problem);
      return repair.logs.empty() ? std::nullopt : std::optional<StoreRepair>(std::move(repair));
    }
    if (read->lastWriteMs && (!lastWrite || *read->lastWriteMs > *lastWrite)) lastWrite = read->lastWriteMs;
    opened.push_back(std::move(*read));
  }
  const std::int64_t notAfter = lastWrite.value_or(nowMs) + kClockRoomMs;

  bool cutEarlier = false;
  std::vector<std::size_t> keptBytes;  // of each log, once cut
  for (OpenLog& log : opened) {
    LogRepair cut;
    std::string problem;
    if (cutEarlier) {
      // After the end of the prefix: the store must not replay it over the records it lost.
      keptBytes.push_back(0);
      if (log.bytes.empty()) continue;
      const bool valid = holdsValidRecords(log.bytes);
      cut.why = "follows a log cut at its damage";
      cut.droppedValidRecords = valid;
      if (!cutKeeping(log, 0, valid, stamp, cut, problem)) {
        leftAlone.push_back(problem);
        continue;
      }
      repair.droppedValidRecords = repair.droppedValidRecords || valid;
      repair.logs.push_back(std::move(cut));
      continue;
    }
    const LogCheck check = checkLog(log.bytes.data(), log.bytes.size());
    keptBytes.push_back(std::size_t(check.cutAt));
    if (check.fault == LogCheck::Fault::None) continue;
    cut.why = faultWhy(check);
    cut.unfinishedEnd = check.fault == LogCheck::Fault::Unfinished;
    cut.droppedValidRecords = check.validAfter;
    if (!cutKeeping(log, check.cutAt, check.validAfter, stamp, cut, problem)) {
      leftAlone.push_back(problem);
      return repair.logs.empty() ? std::nullopt : std::optional<StoreRepair>(std::move(repair));
    }
    cutEarlier = true;
    repair.droppedValidRecords = repair.droppedValidRecords || check.validAfter;
    repair.logs.push_back(std::move(cut));
  }
  if (repair.logs.empty()) return std::nullopt;
  // Up to when the operations were read back: the records kept.
  std::optional<std::int64_t> latest;
  for (std::size_t i = 0; i < keptBytes.size(); ++i) {
    forEachRecord(opened[i].bytes.data(), std::min(keptBytes[i], opened[i].bytes.size()), [&](const Bytes& record) {
      const std::optional<std::int64_t> at = latestOperationTime(record, notAfter);
      if (at && (!latest || *at > *latest)) latest = at;
    });
  }
  repair.lastOperationMs = latest;
  return repair;
}

StoreLogsReport repairStoreLogs(const fs::path& profileDir, std::int64_t nowMs) {
  StoreLogsReport report;
  for (const fs::path& store : storeFolders(profileDir)) {
    const StoreLock lock(store);
    if (!lock.held()) {
      report.leftAlone.push_back(store.string() + ": in use or without its lock file");
      continue;
    }
    if (std::optional<StoreRepair> repaired = repairStore(store, nowMs, report.leftAlone)) report.repaired.push_back(std::move(*repaired));
  }
  return report;
}

}  // namespace velorane
