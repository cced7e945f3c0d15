#include "leveldb_records.hpp"

#include <algorithm>

#include "leveldb_log.hpp"

namespace velorane {

namespace {

// Version edit tags (the MANIFEST's record format).
enum EditTag : std::uint32_t {
  kComparator = 1,
  kLogNumber = 2,
  kNextFileNumber = 3,
  kLastSequence = 4,
  kCompactPointer = 5,
  kDeletedFile = 6,
  kNewFile = 7,
  kPrevLogNumber = 9,
};

class Reader {
 public:
  explicit Reader(const Bytes& bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool done() const { return at_ == end_; }

  bool varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift <= 63 && at_ < end_; shift += 7) {
      const std::uint8_t byte = *at_++;
      value |= std::uint64_t(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  bool skipSlice() {
    std::uint64_t length = 0;
    if (!varint(length) || length > std::uint64_t(end_ - at_)) return false;
    at_ += length;
    return true;
  }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

std::uint64_t readFixed64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void raise(std::optional<std::uint64_t>& highest, std::uint64_t value) {
  if (!highest || value > *highest) highest = value;
}

}  // namespace

std::optional<WriteBatchHeader> writeBatchHeader(const Bytes& record) {
  if (record.size() < 12) return std::nullopt;
  const std::uint8_t* p = record.data();
  WriteBatchHeader header;
  header.sequence = readFixed64(p);
  header.count = std::uint32_t(p[8]) | (std::uint32_t(p[9]) << 8) | (std::uint32_t(p[10]) << 16) | (std::uint32_t(p[11]) << 24);
  return header;
}

bool readVersionEdit(const Bytes& record, ManifestState& state) {
  Reader in(record);
  while (!in.done()) {
    std::uint64_t tag = 0;
    std::uint64_t value = 0;
    if (!in.varint(tag)) return false;
    switch (tag) {
      case kComparator:
        if (!in.skipSlice()) return false;
        break;
      case kLogNumber:
        if (!in.varint(value)) return false;
        state.logNumber = value;
        break;
      case kPrevLogNumber:
        if (!in.varint(value)) return false;
        state.prevLogNumber = value;
        break;
      case kNextFileNumber:
        if (!in.varint(value)) return false;
        break;
      case kLastSequence:
        if (!in.varint(value)) return false;
        state.lastSequence = value;
        break;
      case kCompactPointer:
        if (!in.varint(value) || !in.skipSlice()) return false;
        break;
      case kDeletedFile:
        if (!in.varint(value) || !in.varint(value)) return false;
        break;
      case kNewFile:
        // Level, number, size, smallest and largest keys.
        if (!in.varint(value) || !in.varint(value) || !in.varint(value) || !in.skipSlice() || !in.skipSlice()) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

std::optional<std::uint64_t> highestSequenceInLog(const std::uint8_t* data, std::size_t size) {
  std::optional<std::uint64_t> highest;
  forEachRecord(data, size, [&](const Bytes& record) {
    const std::optional<WriteBatchHeader> batch = writeBatchHeader(record);
    if (batch && batch->count > 0) raise(highest, batch->sequence + batch->count - 1);
  });
  return highest;
}

std::optional<std::uint64_t> highestSequenceInManifest(const std::uint8_t* data, std::size_t size) {
  std::optional<std::uint64_t> highest;
  forEachRecord(data, size, [&](const Bytes& record) {
    ManifestState edit;
    if (readVersionEdit(record, edit) && edit.lastSequence) raise(highest, *edit.lastSequence);
  });
  return highest;
}

}  // namespace velorane
