#pragma once

#include <cstddef>
#include <cstdint>

namespace velorane {

// An RGBA image held elsewhere: 4 bytes a pixel (red, green, blue, straight alpha), rows top
// to bottom. The view never owns its bytes.
struct IconView {
  const std::uint8_t* rgba = nullptr;
  unsigned width = 0;
  unsigned height = 0;
  std::size_t byteCount() const { return std::size_t(width) * height * 4; }
};

inline constexpr unsigned kDefaultIconSize = 16;
inline constexpr std::size_t kDefaultIconBytes = 16 * 16 * 4;  // 1,024

// The 16 x 16 image of the executable's icon group, already decoded; the bytes lie once in
// the read-only data and every view refers to them in place.
IconView defaultWindowIcon();

}  // namespace velorane
