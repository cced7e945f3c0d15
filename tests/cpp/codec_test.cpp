// SHA-256 and Base64 (through libcrypto), percent-decoding and the Brotli codec.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "core/brotli_codec.hpp"
#include "core/digest.hpp"
#include "core/uri.hpp"

namespace velorane {
namespace {

std::string hex(const std::array<std::uint8_t, 32>& d) {
  static const char* k = "0123456789abcdef";
  std::string s;
  for (auto b : d) {
    s += k[b >> 4];
    s += k[b & 15];
  }
  return s;
}

struct HashCase {
  std::string input;
  const char* hex;
  const char* base64;
};

// Short test names for ctest: the input's length and start.
void PrintTo(const HashCase& c, std::ostream* os) {
  *os << c.input.size() << " bytes " << c.input.substr(0, 4);
}

class Sha256Vectors : public ::testing::TestWithParam<HashCase> {};

TEST_P(Sha256Vectors, DigestAndBase64MatchKnownValues) {
  const HashCase& c = GetParam();
  auto digest = sha256(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size());
  EXPECT_EQ(hex(digest), c.hex);
  EXPECT_EQ(base64Encode(digest.data(), digest.size()), c.base64);
}

INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Vectors,
    ::testing::Values(
        HashCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                 "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
        HashCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                 "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
        HashCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
                 "JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE="},
        // Lengths around the padding boundary of one block.
        HashCase{std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072",
                 "1eKFaDzU78AtAhpcYgFGlJWJAQBdb3HongmJ+sd+QHI="},
        HashCase{std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e",
                 "BMJiYTcO51QVSdFt7jIMcj4/0UZx5moJmv4KN3wWiI4="},
        HashCase{std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c",
                 "fOEAlx9k5wAej+WlGXPs3+HO1Cvv5+6NX9YhlQa1OTw="},
        HashCase{std::string(1000000, 'a'),
                 "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
                 "zcduXJkU+5KBocfihNc+Z/GAmkiklyAOBG05zMcRLNA="}));

TEST(Base64, RoundTripsEveryTailLengthAndRejectsMalformedText) {
  for (std::size_t n = 0; n < 8; ++n) {
    Bytes data;
    for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<std::uint8_t>(0xF0 + i));
    auto decoded = base64Decode(base64Encode(data.data(), data.size()));
    ASSERT_TRUE(decoded) << n;
    EXPECT_EQ(*decoded, data) << n;
  }
  for (const char* bad : {"A", "AB", "ABC", "A===", "AB=C", "AB C", "AB\nC", "====", "QUJD*A=="}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
  EXPECT_EQ(base64Decode("QUJD"), Bytes({'A', 'B', 'C'}));
}

TEST(Base64, LargeInputsCrossTheCodersPieces) {
  // Above 48 MiB the coder works in pieces; the seams must not show.
  Bytes data((std::size_t(3) << 24) + 5);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 16));
  const std::string text = base64Encode(data.data(), data.size());
  ASSERT_EQ(text.size(), 4 * ((data.size() + 2) / 3));
  EXPECT_EQ(text.substr(text.size() - 4), base64Encode(data.data() + data.size() - 2, 2));
  std::optional<Bytes> back = base64Decode(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == data);
}

TEST(PercentDecode, DecodesEscapesAndRefusesMalformedOnes) {
  EXPECT_EQ(percentDecode("/a%20b/%C3%A9t%c3%a9"), std::string("/a b/\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(percentDecode("a+b"), std::string("a+b"));
  EXPECT_EQ(percentDecode("%2F"), std::string("/"));
  for (const char* bad : {"%", "%4", "%zz", "abc%G1", "%%41"}) EXPECT_FALSE(percentDecode(bad)) << bad;
}

TEST(Brotli, RoundTripAndFailureOnDamagedStreams) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "VELORANE " + std::to_string(i) + "\n";
  Bytes compressed = brotliCompress(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  ASSERT_FALSE(compressed.empty());
  ASSERT_LT(compressed.size(), text.size());
  auto back = brotliDecompress(compressed.data(), compressed.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), text);

  // Truncated, followed by extra bytes, garbage, empty, or larger than the allowed output.
  EXPECT_FALSE(brotliDecompress(compressed.data(), compressed.size() / 2));
  Bytes trailing = compressed;
  trailing.push_back(0x00);
  EXPECT_FALSE(brotliDecompress(trailing.data(), trailing.size()));
  Bytes garbage = {0xff, 0xff, 0xff, 0xff, 0x12, 0x34};
  EXPECT_FALSE(brotliDecompress(garbage.data(), garbage.size()));
  EXPECT_FALSE(brotliDecompress(nullptr, 0));
  EXPECT_FALSE(brotliDecompress(compressed.data(), compressed.size(), text.size() - 1));

  Bytes empty = brotliCompress(nullptr, 0);
  auto emptyBack = brotliDecompress(empty.data(), empty.size());
  ASSERT_TRUE(emptyBack);
  EXPECT_TRUE(emptyBack->empty());
}

}  // namespace
}  // namespace velorane
