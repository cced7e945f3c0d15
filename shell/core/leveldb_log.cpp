#include "leveldb_log.hpp"

#include <algorithm>
#include <array>

namespace velorane {

namespace {

constexpr std::size_t kBlockSize = 32768;
constexpr std::size_t kHeaderSize = 7;

enum RecordType : std::uint8_t { kZeroType = 0, kFullType = 1, kFirstType = 2, kMiddleType = 3, kLastType = 4 };

// CRC-32C (Castagnoli, reflected), the checksum of the store's records.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0x82F63B78u : 0u);
    table[i] = crc;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// Runs the checksum on over more bytes; starts from and ends in the inverted form.
std::uint32_t crcRun(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

std::uint32_t mask(std::uint32_t crc) { return ((crc >> 15) | (crc << 17)) + 0xa282ead8u; }

std::uint32_t readFixed32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

std::size_t lengthAt(const std::uint8_t* header) { return std::size_t(header[4]) | (std::size_t(header[5]) << 8); }

// Whether a record that passes every check of its own starts at `at`: a type the writer writes,
// a payload inside its block and the file, and its checksum. The order of fragments is not
// asked: a middle fragment whose start was lost is still bytes the writer wrote whole.
bool recordPassesAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
  const std::size_t room = kBlockSize - at % kBlockSize;
  if (room < kHeaderSize || size - at < kHeaderSize) return false;
  const std::uint8_t* header = data + at;
  const std::uint8_t type = header[6];
  if (type < kFullType || type > kLastType) return false;
  const std::size_t length = lengthAt(header);
  if (kHeaderSize + length > room || kHeaderSize + length > size - at) return false;
  return maskedRecordChecksum(type, header + kHeaderSize, length) == readFixed32(header);
}

bool recordPassesInBlock(const std::uint8_t* data, std::size_t size, std::size_t from) {
  const std::size_t blockEnd = std::min(size, from - from % kBlockSize + kBlockSize);
  for (std::size_t at = from; at + kHeaderSize <= blockEnd; ++at) {
    if (recordPassesAt(data, size, at)) return true;
  }
  return false;
}

// Whether anything the writer wrote whole follows a fault at `faultAt`. The writer starts every
// block with a header, so an intact later block shows one at its start; inside the fault's own
// block, and in the last block (where a stretch of damage may end), every offset is tried.
bool validRecordAfter(const std::uint8_t* data, std::size_t size, std::size_t faultAt) {
  if (recordPassesInBlock(data, size, faultAt + 1)) return true;
  const std::size_t firstLater = faultAt - faultAt % kBlockSize + kBlockSize;
  for (std::size_t block = firstLater; block < size; block += kBlockSize) {
    if (recordPassesAt(data, size, block)) return true;
  }
  const std::size_t lastBlock = size == 0 ? 0 : (size - 1) - (size - 1) % kBlockSize;
  return lastBlock >= firstLater && recordPassesInBlock(data, size, lastBlock + 1);
}

// Follows the store's own reader: block by block, a header, its length, zeros, the checksum,
// then the fragments. Each whole record goes to `record` (when given); the first failure ends
// the walk. `validAfter` is left to the caller.
LogCheck walkLog(const std::uint8_t* data, std::size_t size, const std::function<void(const Bytes&)>* record, std::size_t& records) {
  std::size_t offset = 0;
  bool fragmented = false;
  std::size_t recordStart = 0;  // first byte of the fragmented record under way
  Bytes joined;                 // its payload so far
  records = 0;
  const auto fail = [&](LogCheck::Fault fault, std::size_t at) {
    return LogCheck{fault, fragmented ? recordStart : at, at, false};
  };
  const auto deliver = [&](const std::uint8_t* payload, std::size_t length) {
    ++records;
    if (record == nullptr) return;
    if (joined.empty()) {
      (*record)(Bytes(payload, payload + length));
    } else {
      joined.insert(joined.end(), payload, payload + length);
      (*record)(joined);
    }
    joined.clear();
  };

  for (;;) {
    const std::size_t blockStart = offset - offset % kBlockSize;
    const std::size_t room = kBlockSize - (offset - blockStart);
    if (room < kHeaderSize) {
      // The block's trailer: the reader never looks at it.
      if (blockStart + kBlockSize >= size) return fragmented ? fail(LogCheck::Fault::Unfinished, size) : LogCheck{LogCheck::Fault::None, size, size, false};
      offset = blockStart + kBlockSize;
      continue;
    }
    if (offset == size) return fragmented ? fail(LogCheck::Fault::Unfinished, size) : LogCheck{LogCheck::Fault::None, size, size, false};
    if (size - offset < kHeaderSize) return fail(LogCheck::Fault::Unfinished, offset);

    const std::uint8_t* header = data + offset;
    const std::size_t length = lengthAt(header);
    const std::uint8_t type = header[6];
    if (type == kZeroType && length == 0) return fail(LogCheck::Fault::Zeros, offset);
    if (kHeaderSize + length > size - offset && size - offset <= room) {
      // Past the end of the file before the end of its block: a write cut short.
      return fail(LogCheck::Fault::Unfinished, offset);
    }
    if (kHeaderSize + length > room) return fail(LogCheck::Fault::Length, offset);
    const std::uint8_t* payload = header + kHeaderSize;
    if (maskedRecordChecksum(type, payload, length) != readFixed32(header)) return fail(LogCheck::Fault::Checksum, offset);

    switch (type) {
      case kFullType:
      case kFirstType:
        // An empty first fragment before a whole record is what older writers left at a
        // block's end; the reader lets it pass.
        if (fragmented && !joined.empty()) return fail(LogCheck::Fault::FragmentOrder, offset);
        fragmented = type == kFirstType;
        joined.clear();
        if (fragmented) {
          recordStart = offset;
          joined.assign(payload, payload + length);
        } else {
          deliver(payload, length);
        }
        break;
      case kMiddleType:
        if (!fragmented) return fail(LogCheck::Fault::FragmentOrder, offset);
        joined.insert(joined.end(), payload, payload + length);
        break;
      case kLastType:
        if (!fragmented) return fail(LogCheck::Fault::FragmentOrder, offset);
        fragmented = false;
        deliver(payload, length);
        break;
      default:
        return fail(LogCheck::Fault::Type, offset);
    }
    offset += kHeaderSize + length;
  }
}

}  // namespace

std::uint32_t maskedRecordChecksum(std::uint8_t type, const std::uint8_t* payload, std::size_t size) {
  // The checksum covers the type byte and the payload, as one run.
  const std::uint32_t crc = crcRun(crcRun(0xFFFFFFFFu, &type, 1), payload, size);
  return mask(crc ^ 0xFFFFFFFFu);
}

LogCheck checkLog(const std::uint8_t* data, std::size_t size) {
  std::size_t records = 0;
  LogCheck check = walkLog(data, size, nullptr, records);
  // A fragment out of order passed its own checks: the writer wrote it whole, after the cut.
  if (check.fault == LogCheck::Fault::FragmentOrder) {
    check.validAfter = true;
  } else if (check.fault != LogCheck::Fault::None) {
    check.validAfter = validRecordAfter(data, size, std::size_t(check.faultAt));
    // A length that runs past the file's end looks like a write cut short, but a hard stop
    // leaves nothing whole behind the record it cut: records that pass their checks there
    // mean the length itself was damaged.
    if (check.fault == LogCheck::Fault::Unfinished && check.validAfter) check.fault = LogCheck::Fault::Length;
  }
  return check;
}

std::size_t forEachRecord(const std::uint8_t* data, std::size_t size, const std::function<void(const Bytes&)>& record) {
  std::size_t records = 0;
  walkLog(data, size, &record, records);
  return records;
}

const char* faultText(LogCheck::Fault fault) {
  switch (fault) {
    case LogCheck::Fault::None:
      return "whole";
    case LogCheck::Fault::Unfinished:
      return "a record left unfinished";
    case LogCheck::Fault::Zeros:
      return "zeros where a record should start";
    case LogCheck::Fault::Checksum:
      return "checksum mismatch";
    case LogCheck::Fault::Length:
      return "a record length past its block or its file";
    case LogCheck::Fault::Type:
      return "an unknown record type";
    case LogCheck::Fault::FragmentOrder:
      return "fragments out of order";
  }
  return "damaged";
}

}  // namespace velorane
