#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace velorane {

// SHA-256 digest of a byte range (OpenSSL's libcrypto).
std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size);

// Standard Base64 alphabet with '=' padding, no line breaks.
std::string base64Encode(const std::uint8_t* data, std::size_t size);

// Strict inverse of base64Encode: padded input only, no whitespace; nullopt on anything else.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace velorane
