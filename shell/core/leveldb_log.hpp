#pragma once

#include <cstddef>
#include <cstdint>

namespace velorane {

// How a log file of the web engine's record store (LevelDB: its write-ahead log and its
// MANIFEST share one format) ends, read with the rules the store itself reads it with.
//
// The file is a run of 32 KiB blocks of records: a 7-byte header (masked CRC-32C of the type
// and payload, payload length, type) and the payload; a block's last bytes, too few for a
// header, are zeros; a record longer than a block's rest is cut into a first, middle… and
// last fragment. The engine writes a header and its payload as two separate writes and
// checks nothing at the end of the file: a header with its payload cut short, a header cut
// short, a fragmented record without its last fragment, or a zero-filled stretch (a disk that
// lost the bytes of an unfinished write) are skipped as an unfinished write. The store then
// appends its next records after those bytes, and at the next open reads them together with
// the records behind them: checksum mismatch, and the whole store is deleted as corrupt.
struct LogEnd {
  enum class Kind {
    Whole,       // ends after a whole record (or in a block's zero trailer)
    Unfinished,  // ends inside a record the store skips: keep the first `keep` bytes
    Damaged,     // a record before the end fails the store's own checks: not ours to touch
  };
  Kind kind = Kind::Whole;
  std::uint64_t keep = 0;  // Unfinished: where the unfinished record starts
};

LogEnd scanLogEnd(const std::uint8_t* data, std::size_t size);

// The store's masked CRC-32C of a record's type byte and payload, as its header holds it.
std::uint32_t maskedRecordChecksum(std::uint8_t type, const std::uint8_t* payload, std::size_t size);

}  // namespace velorane
