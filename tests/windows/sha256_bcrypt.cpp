// SHA-256 for the Windows test build, from the system's BCrypt: Debian has no Windows build of
// libcrypto, whose digest the shop's build links (shell/core/digest.cpp). Used by the derivation of
// the single-instance pipe's name; sha256_bcrypt_test.cpp checks it against the standard's vectors.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

#include "digest.hpp"

namespace velorane {

std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 32> digest{};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool done = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 &&
              BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
  while (done && size > 0) {
    const ULONG piece = size > (1u << 30) ? (1u << 30) : ULONG(size);
    done = BCryptHashData(hash, const_cast<PUCHAR>(data), piece, 0) >= 0;
    data += piece;
    size -= piece;
  }
  done = done && BCryptFinishHash(hash, digest.data(), ULONG(digest.size()), 0) >= 0;
  if (hash != nullptr) BCryptDestroyHash(hash);
  if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!done) throw std::runtime_error("BCrypt gave no SHA-256");
  return digest;
}

}  // namespace velorane
