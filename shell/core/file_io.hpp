#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "bytes.hpp"

namespace velorane {

// Creates or replaces target so that a reader sees either the old file or the complete new
// one: the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. On any failure the temporary file is removed
// and the target is left as it was. Returns the system's error text, or nullopt.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& target,
                                               const std::uint8_t* data, std::size_t size);

struct ReadOutcome {
  std::optional<Bytes> bytes;
  std::string error;  // set when bytes is empty
};

// Reads a whole regular file; refuses a folder and a file above maxBytes.
ReadOutcome readWholeFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace velorane
