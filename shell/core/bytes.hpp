#pragma once

#include <cstdint>
#include <vector>

namespace velorane {

// Raw bytes as they cross the shell: asset bodies, file contents, command bodies.
using Bytes = std::vector<std::uint8_t>;

}  // namespace velorane
