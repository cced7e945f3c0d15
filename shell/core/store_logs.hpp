#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velorane {

// The web engine keeps the interface's database in the profile as LevelDB stores, one folder
// per origin under "IndexedDB". After a hard stop (a crash, a kill, a power cut) the log a
// store appends to may end inside a record; the store skips that record when it opens, keeps
// appending to the same file, and at the open after that meets the skipped bytes between its
// records and deletes the whole store as corrupt (see leveldb_log.hpp). Cutting the file back
// to its last whole record before the engine starts removes only what the store would skip
// anyway, and the new records follow whole ones.

struct SettledLog {
  std::filesystem::path file;
  std::uint64_t removedBytes = 0;
};

struct StoreLogsReport {
  std::vector<SettledLog> settled;
  // Stores or files left as they were, with why: held by a running engine, damaged, unreadable.
  std::vector<std::string> leftAlone;
};

// Cuts an unfinished record off the end of one log file; nullopt when the file ends whole
// (or cannot be settled: `problem` then says why). The file is flushed to disk after the cut.
std::optional<std::uint64_t> settleLogFile(const std::filesystem::path& file, std::string& problem);

// Every store under profileDir/IndexedDB: the highest-numbered write-ahead log and the
// MANIFEST that CURRENT names, under the store's own LOCK (a store whose lock another process
// holds is in use and left alone). Call before the web engine opens the profile.
StoreLogsReport settleStoreLogs(const std::filesystem::path& profileDir);

}  // namespace velorane
