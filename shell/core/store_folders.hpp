#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bytes.hpp"
#include "os_file.hpp"

namespace velorane {

// The web engine keeps the interface's database in the profile as LevelDB stores, one folder per
// origin under "IndexedDB" ("<origin>.indexeddb.leveldb", its large values in a folder beside it,
// "<origin>.indexeddb.blob"). In a store folder: "<number>.log" (the write-ahead logs), tables
// ("<number>.ldb", older ones ".sst"), "MANIFEST-<number>" (which tables and logs make the
// store), "CURRENT" (the name of that MANIFEST), "LOCK", and the engine's text log "LOG".

// Every store folder under profileDir/IndexedDB (not a link), in name order; none for a relative
// profileDir, which would be read from wherever the program was started.
std::vector<std::filesystem::path> storeFolders(const std::filesystem::path& profileDir);

// The store's write-ahead logs, by increasing number.
std::vector<std::pair<std::uint64_t, std::filesystem::path>> numberedLogs(const std::filesystem::path& store);

// The MANIFEST that CURRENT names ("MANIFEST-000001" and a line break).
std::optional<std::filesystem::path> currentManifest(const std::filesystem::path& store);

// A file of a store read whole through openStoreFile; refused past maxBytes.
std::optional<Bytes> readStoreFile(const std::filesystem::path& file, std::uint64_t maxBytes, FileError& error);
// A store's logs and MANIFEST stay far below this (the store starts a new one every few MiB).
inline constexpr std::uint64_t kMaxLogBytes = std::uint64_t(256) << 20;

// The highest sequence number the store's MANIFEST and logs hold (leveldb_records.hpp): 0 for a
// folder that is not there or holds none; nullopt when a file of it could not be read.
std::optional<std::uint64_t> highestStoreSequence(const std::filesystem::path& store);

// The store's own LOCK, held as the engine holds it while it has the store open: a store whose
// lock another process holds is in use. Before this process's engine opens the profile only.
class StoreLock {
 public:
  explicit StoreLock(const std::filesystem::path& store);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return held_; }

 private:
  OsFile file_;
  bool held_ = false;
};

// A moment in local time written with a strftime format.
std::string localTimeText(std::int64_t epochMs, const char* format);

// "2026-12-18_10-31-05": a moment in local time, as file names beside the stores carry it.
std::string fileStamp(std::int64_t epochMs);

// A name in `folder` that nothing has yet: `name`, else `name` with "-2", "-3"… before `ending`.
std::filesystem::path freshName(const std::filesystem::path& folder, const std::string& name, const std::string& ending);

}  // namespace velorane
