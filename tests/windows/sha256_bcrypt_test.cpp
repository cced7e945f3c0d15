// The Windows test build's SHA-256 (sha256_bcrypt.cpp) gives the standard's digests.
#include <gtest/gtest.h>

#include <string>

#include "digest.hpp"

namespace velorane {
namespace {

std::string hexOf(const std::string& text) {
  const auto digest = sha256(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t b : digest) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0xf]);
  }
  return hex;
}

TEST(WindowsSha256, GivesTheStandardsDigests) {
  EXPECT_EQ(hexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace velorane
