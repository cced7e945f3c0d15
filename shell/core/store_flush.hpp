#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velorane {

// Puts the interface's record stores on the disk up to what the engine has written so far.
//
// The web engine writes a transaction to its store's log in many writes and syncs the log only at
// the commit. When the log fills up inside a transaction, the engine starts a new log and closes
// the old one without a sync: the commit then syncs only the new log, and until the old one has
// been turned into a table (a second or so later) a power cut keeps the transaction's end and
// loses its start. The interface therefore asks for this flush once a transaction has written
// everything but its commit: every log of every store (older logs first, so that the disk never
// holds a newer log's records without the older ones'), then the store's folder (the new log's
// name in it).

struct StoreFlushReport {
  // What was put on the disk, in that order.
  std::vector<std::filesystem::path> flushed;
  // What could not be, each with why. A log the engine removed meanwhile is no failure: its
  // records are in a table the engine synced before removing it.
  std::vector<std::string> failures;
};

// Every "<number>.log" of every "*.indexeddb.leveldb" folder under profileDir/IndexedDB, by
// increasing number, then that folder. A profile or store folder that does not exist has nothing
// to flush. A relative profileDir is refused (it would be read from wherever the program started).
StoreFlushReport flushStoreLogs(const std::filesystem::path& profileDir);

}  // namespace velorane
