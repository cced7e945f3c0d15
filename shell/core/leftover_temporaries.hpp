#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velorane {

// A write in pieces cut short by a hard stop leaves its temporary file beside its target
// (file_io.hpp): nothing else would ever remove it. At start, the program's own temporary
// files (by their name) that no write has touched for at least `minAge` are removed from
// the given folders and the folders below them, links not followed, the `skipped` folders
// (the web engine's profile) not entered. A write under way touches its file at least once a
// minute (a body whose pieces stop coming is given up), so a younger file is left alone.
inline constexpr std::chrono::minutes kLeftoverTemporaryAge{10};

struct LeftoverSweep {
  struct Removed {
    std::filesystem::path file;
    std::uint64_t bytes = 0;
  };
  std::vector<Removed> removed;
  std::vector<std::string> failures;  // what could not be looked at or removed
};

LeftoverSweep removeLeftoverTemporaries(const std::vector<std::filesystem::path>& folders,
                                        const std::vector<std::filesystem::path>& skipped,
                                        std::chrono::seconds minAge = kLeftoverTemporaryAge);

}  // namespace velorane
