#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bytes.hpp"

namespace velorane {

// What the shell reads inside the records of the engine's store (LevelDB), beyond their framing
// (leveldb_log.hpp): the sequence numbers of the write-ahead log's batches and the MANIFEST's
// version edits. The store gives every key it writes the next sequence number, and the numbers
// never go back in the life of a store: a store found with a lower number than a copy of it had
// is not that store any more, but one the engine started anew.

// A write batch: its first sequence number and how many entries it holds (each takes a number).
struct WriteBatchHeader {
  std::uint64_t sequence = 0;
  std::uint32_t count = 0;
};
// nullopt for a record too short to be a batch.
std::optional<WriteBatchHeader> writeBatchHeader(const Bytes& record);

// What the version edits of a MANIFEST say, the later ones over the earlier ones.
struct ManifestState {
  std::optional<std::uint64_t> logNumber;      // logs from this number on hold records not yet in a table
  std::optional<std::uint64_t> prevLogNumber;  // an older log still to be read, when not 0
  std::optional<std::uint64_t> lastSequence;
};
// Reads one edit into `state`; false when the record is not a version edit.
bool readVersionEdit(const Bytes& record, ManifestState& state);

// The highest sequence number that a log's whole records hold (a batch of n entries from s holds
// s … s+n-1), or that a MANIFEST's edits name; nullopt when they hold none.
std::optional<std::uint64_t> highestSequenceInLog(const std::uint8_t* data, std::size_t size);
std::optional<std::uint64_t> highestSequenceInManifest(const std::uint8_t* data, std::size_t size);

}  // namespace velorane
