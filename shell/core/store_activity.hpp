#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velorane {

// The web engine does work of its own on the interface's record stores once no page holds a
// connection to them: after a short grace it may sweep stale index entries and, every few days,
// compact a store whole. A compaction drops the deleted records that every transaction leaves
// behind in the store's own bookkeeping; until then each open of the store walks past all of
// them before it answers the page (seconds, for a store that has taken years of sales or a
// restored backup). The profile must outlive that work, or the engine stops it.
//
// Seen from outside, without opening any of the store's files: the engine is at work while the
// process uses the processor or while the store folders change.

struct StoreFileLook {
  std::string name;  // relative to the profile's IndexedDB folder
  std::uintmax_t size = 0;
  bool operator==(const StoreFileLook& other) const { return name == other.name && size == other.size; }
};

// The name and size of every file in every store folder under profileDir/IndexedDB, in name
// order; empty when there is none. Looks at the folder listings only.
std::vector<StoreFileLook> lookAtStores(const std::filesystem::path& profileDir);

// Whether another process holds one of the stores under profileDir/IndexedDB, or the page's
// key-value storage under profileDir/Local Storage (the engine locks a store's LOCK file while it
// has the store open): a run of the program that is still closing.
// Takes no lock itself. Only before this process's engine has opened the profile: a lock probe
// that closes a descriptor of the file would drop a lock this process held on it.
bool storesHeldElsewhere(const std::filesystem::path& profileDir);

// Processor time this process has used so far, all threads together, in milliseconds.
std::int64_t processCpuMs();

// How long the profile waits for the engine after the page has gone.
struct EngineCloseWait {
  int graceMs = 3000;   // the engine starts its work 2 s after the last connection closed
  int quietMs = 2000;   // no processor use and no change in the store folders for this long
  int busyPercent = 10; // of one processor, over one look to the next: the engine is at work
  int capMs = 180000;   // a compaction of a five-year store takes about a minute on a slow PC
};

// Whether to wait on, `elapsedMs` after the page went and `quietForMs` since the engine was
// last seen at work.
bool keepWaiting(const EngineCloseWait& wait, int elapsedMs, int quietForMs);

}  // namespace velorane
