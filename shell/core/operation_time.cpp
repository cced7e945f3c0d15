#include "operation_time.hpp"

#include <cmath>
#include <cstring>

namespace velorane {

namespace {

constexpr std::uint8_t kOneByteString = '"';
constexpr std::uint8_t kDate = 'D';
constexpr std::size_t kLongestName = 64;
// 2000-01-01: no shop record of this program is older.
constexpr double kEarliestMs = 946684800000.0;

bool isNameLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

bool namesADeadline(const std::uint8_t* name, std::size_t length) {
  for (std::size_t i = 0; i + 3 <= length; ++i) {
    const auto lower = [&](std::size_t k) { return char(name[i + k] | 0x20); };
    if (lower(0) == 'd' && lower(1) == 'u' && lower(2) == 'e') return true;
  }
  return false;
}

}  // namespace

std::optional<std::int64_t> latestOperationTime(const Bytes& record, std::int64_t notAfterMs) {
  std::optional<std::int64_t> latest;
  const std::size_t size = record.size();
  const std::uint8_t* bytes = record.data();
  for (std::size_t at = 0; at + 2 < size; ++at) {
    if (bytes[at] != kOneByteString) continue;
    const std::size_t length = bytes[at + 1];
    const std::size_t name = at + 2;
    const std::size_t tag = name + length;
    if (length == 0 || length > kLongestName || tag + 9 > size || bytes[tag] != kDate) continue;
    bool plain = true;
    for (std::size_t i = name; i < tag && plain; ++i) plain = isNameLetter(bytes[i]);
    if (!plain || namesADeadline(bytes + name, length)) continue;
    std::uint8_t raw[8];
    for (int i = 0; i < 8; ++i) raw[i] = bytes[tag + 1 + std::size_t(i)];
    double ms = 0;
    static_assert(sizeof ms == sizeof raw, "a date is an 8-byte double");
    std::memcpy(&ms, raw, sizeof ms);
    if (!std::isfinite(ms) || ms != std::floor(ms) || ms < kEarliestMs || ms > double(notAfterMs)) continue;
    const auto value = static_cast<std::int64_t>(ms);
    if (!latest || value > *latest) latest = value;
  }
  return latest;
}

}  // namespace velorane
