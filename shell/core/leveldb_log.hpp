#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "bytes.hpp"

namespace velorane {

// The log files of the web engine's record store (LevelDB: its write-ahead log and its MANIFEST
// share one format), read with the rules the store reads them with, and stricter.
//
// The file is a run of 32 KiB blocks of records: a 7-byte header (masked CRC-32C of the type
// and payload, payload length, type) and the payload; a block's last bytes, too few for a
// header, are zeros; a record longer than a block's rest is cut into a first, middle… and last
// fragment. The engine writes a header and its payload as two separate writes and syncs only at
// a commit, so a hard stop can leave the file ending inside a record, and a power cut can leave
// the file's new length on the disk with zeros or stale bytes where unsynced writes were lost.
//
// The store itself skips a record cut short at the very end, and zeros where a record should
// start; anything else that fails its checks (a checksum, a length past its block, a type, the
// order of fragments) it reports as corruption, and the web engine then deletes the whole store.
// Since the store appends its next records after whatever it skipped, a skipped end becomes such
// a corruption at the open after. So the shell checks every record and cuts the log at the first
// one that fails any check, zeros included: what stays is a prefix the store reads whole.

struct LogCheck {
  enum class Fault {
    None,           // every record whole: nothing to cut
    Unfinished,     // the file ends inside a record (the store would skip it)
    Zeros,          // zeros where a record should start
    Checksum,       // a record whose checksum does not match its bytes
    Length,         // a length past the end of its block, or of the file with whole records behind it
    Type,           // a record type the writer never writes
    FragmentOrder,  // a fragment out of its record's order
  };
  Fault fault = Fault::None;
  // Where the consistent prefix ends: the first byte of the record that failed (of its first
  // fragment when it was fragmented); the file's size when nothing failed.
  std::uint64_t cutAt = 0;
  // Where the check failed.
  std::uint64_t faultAt = 0;
  // A record that passes its checks follows the fault: the cut drops more than a damaged end.
  bool validAfter = false;
};

LogCheck checkLog(const std::uint8_t* data, std::size_t size);

// "checksum mismatch", "zeros where a record should start", …
const char* faultText(LogCheck::Fault fault);

// Each whole record of the log's first `size` bytes, in order, its fragments joined; stops at the
// first record that fails a check. Answers how many were read.
std::size_t forEachRecord(const std::uint8_t* data, std::size_t size, const std::function<void(const Bytes&)>& record);

// The store's masked CRC-32C of a record's type byte and payload, as its header holds it.
std::uint32_t maskedRecordChecksum(std::uint8_t type, const std::uint8_t* payload, std::size_t size);

}  // namespace velorane
