#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velorane {

// The web engine deletes a store it cannot open (a damaged table or MANIFEST, which the log
// repair of store_logs.hpp cannot mend) and starts it anew, empty. So the engine is never the
// only holder of the shop's data: at each start, before the engine opens the profile, each
// store's files are kept as they are beside it, in "<origin>.kept-new" ("<origin>" being the
// store folder's name without ".leveldb"): hard links to its tables (the engine never rewrites a
// table, it writes new ones and removes the old), copies of the files it changes (its logs, the
// MANIFEST, CURRENT), hard links to its large values' files ("<origin>.blob"). Once the engine
// has opened the store and the page has read it, that copy is put on the disk (off the start's
// path: the start does not wait on the disk for it) and replaces the one of the start before,
// "<origin>.kept".
//
// A store that the engine started anew holds lower sequence numbers than the copy made of it
// (leveldb_records.hpp): then the copies are not replaced but moved, whole, into
// "<origin>.saved-<when>", which nothing of the program touches again: "this-start" (the files
// as this start found them), "last-read-start" (as at the last start whose store the page read),
// "unread-start" (a copy of an earlier start whose store the page never read).
//
// What the copy costs the disk: right after it is made, the copies of the logs and MANIFEST
// (a few MiB); as the engine then replaces tables, the tables it removes, which the copy's links
// keep: at most the store's size at that start. The copy of the start before goes once this
// one's is confirmed; a copy that cannot take a table by a hard link is not made at all.

struct SavedCopy {
  std::filesystem::path store;
  std::filesystem::path folder;  // "<origin>.saved-<when>"
  // The store was started anew (or lost) since the copy was made; false when the copy holds what
  // this start's log repair cut off.
  bool startedAnew = true;
};

struct KeepReport {
  std::vector<SavedCopy> saved;
  std::vector<std::string> lines;  // for the error stream
};

class StoreKeeper {
 public:
  explicit StoreKeeper(std::filesystem::path profileDir);
  StoreKeeper(const StoreKeeper&) = delete;
  StoreKeeper& operator=(const StoreKeeper&) = delete;

  // Before the engine opens the profile, after the log repair (`repaired`: the stores it cut).
  // Older copies holding records the store no longer has are saved; the rest of the leftovers
  // of earlier starts go; then each store's copy of this start is made.
  KeepReport atStart(std::int64_t nowMs, const std::set<std::filesystem::path>& repaired);

  // The page has read the stores: each copy made at this start replaces the one before, unless the
  // store was started anew. Once a start; any thread but the window's: a store found below its
  // copy is looked at again, a second apart in all, before it is taken for one started anew.
  KeepReport confirmRead(std::int64_t nowMs);

 private:
  std::filesystem::path profileDir_;
  std::mutex mutex_;
  bool confirmed_ = false;
  std::set<std::string> copiedAtStart_;  // origins
};

}  // namespace velorane
