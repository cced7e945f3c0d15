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

}  // namespace

std::uint32_t maskedRecordChecksum(std::uint8_t type, const std::uint8_t* payload, std::size_t size) {
  // The checksum covers the type byte and the payload, as one run.
  const std::uint32_t crc = crcRun(crcRun(0xFFFFFFFFu, &type, 1), payload, size);
  return mask(crc ^ 0xFFFFFFFFu);
}

// Follows the store's own reader: block by block, a header, its length, the zero-record skip,
// the checksum, then the fragments. Where that reader would report a corruption the answer is
// Damaged; where it meets the end of the file inside a record it says nothing and drops it,
// and that record's first byte is where the file should end.
LogEnd scanLogEnd(const std::uint8_t* data, std::size_t size) {
  const LogEnd whole{LogEnd::Kind::Whole, 0};
  const LogEnd damaged{LogEnd::Kind::Damaged, 0};
  std::size_t offset = 0;
  bool fragmented = false;
  std::size_t recordStart = 0;    // first byte of the fragmented record under way
  std::size_t fragmentBytes = 0;  // its payload so far
  const auto unfinishedFrom = [&](std::size_t at) { return LogEnd{LogEnd::Kind::Unfinished, fragmented ? recordStart : at}; };

  for (;;) {
    const std::size_t blockStart = offset - offset % kBlockSize;
    const std::size_t available = std::min(kBlockSize, size - blockStart);
    const bool lastBlock = available < kBlockSize;  // the reader's end of file
    const std::size_t remaining = available - (offset - blockStart);

    if (remaining < kHeaderSize) {
      if (!lastBlock) {
        offset = blockStart + kBlockSize;  // the block's trailer
        continue;
      }
      // End of the file: after a whole record, in a block's trailer, or inside a header.
      const bool inTrailer = kBlockSize - (offset - blockStart) < kHeaderSize;
      if (remaining == 0 || inTrailer) return fragmented ? unfinishedFrom(offset) : whole;
      return unfinishedFrom(offset);
    }

    const std::uint8_t* header = data + offset;
    const std::size_t length = std::size_t(header[4]) | (std::size_t(header[5]) << 8);
    const std::uint8_t type = header[6];
    if (kHeaderSize + length > remaining) {
      // A length past a whole block is a bad record; past the end of the file, a cut write.
      return lastBlock ? unfinishedFrom(offset) : damaged;
    }
    if (type == kZeroType && length == 0) {
      // Zeros where a record should start: the reader drops the rest of the block. Inside a
      // fragmented record that is an error it reports.
      if (fragmented) return damaged;
      if (lastBlock) return LogEnd{LogEnd::Kind::Unfinished, offset};
      offset = blockStart + kBlockSize;
      continue;
    }
    if (maskedRecordChecksum(type, header + kHeaderSize, length) != readFixed32(header)) return damaged;

    switch (type) {
      case kFullType:
        // An empty first fragment before a whole record is what older writers left at a
        // block's end; the reader lets it pass.
        if (fragmented && fragmentBytes > 0) return damaged;
        fragmented = false;
        break;
      case kFirstType:
        if (fragmented && fragmentBytes > 0) return damaged;
        fragmented = true;
        recordStart = offset;
        fragmentBytes = length;
        break;
      case kMiddleType:
        if (!fragmented) return damaged;
        fragmentBytes += length;
        break;
      case kLastType:
        if (!fragmented) return damaged;
        fragmented = false;
        break;
      default:
        return damaged;
    }
    offset += kHeaderSize + length;
  }
}

}  // namespace velorane
