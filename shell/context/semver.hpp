#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velorane {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release, without the '-'
  std::string build;  // build metadata, without the '+'
  std::string toString() const;
};

// MAJOR.MINOR.PATCH[-pre][+build]: numbers without leading zeros, identifiers of
// [0-9A-Za-z-] separated by dots.
std::optional<SemVer> parseSemVer(std::string_view text);

bool operator==(const SemVer& a, const SemVer& b);

}  // namespace velorane
