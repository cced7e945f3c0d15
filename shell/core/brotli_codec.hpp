#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bytes.hpp"

namespace velorane {

// Upper bound of one decompressed stream; the largest interface file is far below it,
// and it keeps a hostile stream from exhausting memory.
inline constexpr std::size_t kMaxDecompressedBytes = std::size_t(256) << 20;

// Decompresses exactly one complete Brotli stream. nullopt when the stream is corrupt,
// truncated, followed by extra bytes, or would exceed maxOutput.
std::optional<Bytes> brotliDecompress(const std::uint8_t* data, std::size_t size,
                                      std::size_t maxOutput = kMaxDecompressedBytes);

// One Brotli stream at the best quality (quality 11, the largest window); used when packing.
Bytes brotliCompress(const std::uint8_t* data, std::size_t size);

}  // namespace velorane
