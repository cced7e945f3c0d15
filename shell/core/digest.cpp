#include "digest.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace velorane {
namespace {

// libcrypto's block coders take an int length: large inputs go through in pieces that
// keep whole Base64 quanta (3 bytes in, 4 characters out).
constexpr std::size_t kEncodePiece = std::size_t(3) << 24;
constexpr std::size_t kDecodePiece = std::size_t(4) << 24;

bool isBase64Digit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  static const std::uint8_t kNothing = 0;
  if (EVP_Digest(size == 0 ? &kNothing : data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  return digest;
}

std::string base64Encode(const std::uint8_t* data, std::size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  std::size_t written = 0;
  for (std::size_t done = 0; done < size; done += kEncodePiece) {
    const std::size_t piece = std::min(kEncodePiece, size - done);
    written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[written]),
                                                        data + done, static_cast<int>(piece)));
  }
  out.resize(written);
  return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  // libcrypto's decoder forgives whitespace and stray padding; the transport does not.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!isBase64Digit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  Bytes out(text.size() / 4 * 3);
  std::size_t written = 0;
  for (std::size_t done = 0; done < text.size(); done += kDecodePiece) {
    const std::size_t piece = std::min(kDecodePiece, text.size() - done);
    const int n = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + done),
                                  static_cast<int>(piece));
    if (n < 0) return std::nullopt;
    written += static_cast<std::size_t>(n);
  }
  // The decoder counts the padding characters as zero bytes.
  out.resize(written - padding);
  return out;
}

}  // namespace velorane
