#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velorane {

// Before the web engine opens the profile, each store's logs are read record by record the way
// the store will read them (leveldb_log.hpp), and cut at the first record that fails any check,
// whatever follows, so that the engine opens a consistent prefix instead of deleting the store as
// corrupt. With the store put on the disk before each commit, a hard stop or a power cut can only
// damage what was never acknowledged: the end of the last log. Damage followed by records that
// pass their checks (a byte changed on the disk, a hole left by a lost write) costs those records
// too, and is told to the user.
//
// Nothing cut is lost: the bytes cut off are kept in a file beside the store, "<store>-<log>-cut-
// off-<when>.bin", and when records that passed their checks were among them, the file as it was
// too, "<store>-<log>-before-repair-<when>.log".
//
// The logs read are those the store will replay: from the log number its MANIFEST names on (the
// older ones are in tables already, and the store removes them), in order; a fault in one of them
// ends the prefix, so the logs after it are emptied. The MANIFEST itself (the same format, synced
// by the store at each change) is cut only at a damaged end with at least one whole record before
// it; damage before its end is not the shell's to mend, and is left to the store (the copy of the
// store kept at each start holds the data then, store_keeper.hpp).

struct LogRepair {
  std::filesystem::path file;
  std::uint64_t sizeBefore = 0;
  std::uint64_t keptBytes = 0;
  // What failed and where ("checksum mismatch at byte 1234"), or why the whole file went.
  std::string why;
  bool unfinishedEnd = false;        // only a record cut short at the very end
  bool droppedValidRecords = false;  // records that passed their checks were cut off
  std::filesystem::path cutOff;      // the bytes cut off, beside the store
  std::optional<std::filesystem::path> original;  // the file as it was, when droppedValidRecords
};

struct StoreRepair {
  std::filesystem::path store;
  std::vector<LogRepair> logs;
  bool droppedValidRecords = false;
  // The latest time of an operation in the records kept (operation_time.hpp), when one was found.
  std::optional<std::int64_t> lastOperationMs;
};

struct StoreLogsReport {
  std::vector<StoreRepair> repaired;
  // Stores or files left as they were, with why: held by a running engine, damaged, unreadable.
  std::vector<std::string> leftAlone;
};

// Every store under profileDir/IndexedDB, under the store's own LOCK (a store whose lock another
// process holds is in use and left alone). Call before the web engine opens the profile. `nowMs`
// names the kept files.
StoreLogsReport repairStoreLogs(const std::filesystem::path& profileDir, std::int64_t nowMs);

// One store, its lock held by the caller.
std::optional<StoreRepair> repairStore(const std::filesystem::path& store, std::int64_t nowMs,
                                       std::vector<std::string>& leftAlone);

}  // namespace velorane
