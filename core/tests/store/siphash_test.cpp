#include "util/siphash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace lumacel {
namespace {

// A plain SipHash written from the algorithm's description, independently of
// the library's streaming code: pad the whole message first, then run the
// rounds word by word.
uint64_t reference_siphash(int c, int d, uint64_t k0, uint64_t k1, const std::string& message) {
  uint64_t v0 = k0 ^ 0x736f6d6570736575ULL;
  uint64_t v1 = k1 ^ 0x646f72616e646f6dULL;
  uint64_t v2 = k0 ^ 0x6c7967656e657261ULL;
  uint64_t v3 = k1 ^ 0x7465646279746573ULL;
  auto sip_round = [&] {
    v0 += v1; v2 += v3;
    v1 = std::rotl(v1, 13); v3 = std::rotl(v3, 16);
    v1 ^= v0; v3 ^= v2;
    v0 = std::rotl(v0, 32);
    v2 += v1; v0 += v3;
    v1 = std::rotl(v1, 17); v3 = std::rotl(v3, 21);
    v1 ^= v2; v3 ^= v0;
    v2 = std::rotl(v2, 32);
  };
  std::vector<uint8_t> padded(message.begin(), message.end());
  while (padded.size() % 8 != 7) padded.push_back(0);
  padded.push_back(static_cast<uint8_t>(message.size()));
  for (size_t at = 0; at < padded.size(); at += 8) {
    uint64_t m = 0;
    for (size_t b = 0; b < 8; ++b) m |= uint64_t{padded[at + b]} << (8 * b);
    v3 ^= m;
    for (int i = 0; i < c; ++i) sip_round();
    v0 ^= m;
  }
  v2 ^= 0xFF;
  for (int i = 0; i < d; ++i) sip_round();
  return v0 ^ v1 ^ v2 ^ v3;
}

std::string counting_bytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// The key 00 01 .. 0f of the published vectors, as two little-endian words.
constexpr uint64_t K0 = 0x0706050403020100ULL;
constexpr uint64_t K1 = 0x0f0e0d0c0b0a0908ULL;

TEST(SipHash, ReferenceAndLibraryMatchPublishedSipHash24Vectors) {
  struct Case {
    size_t length;
    uint64_t expected;
  };
  // From the SipHash paper and its reference vectors: message 00 01 .. (n-1).
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ULL},
      {1, 0x74f839c593dc67fdULL},
      {15, 0xa129ca6149be45e5ULL},
      {63, 0x958a324ceb064572ULL},
  };
  for (const Case& c : cases) {
    const std::string message = counting_bytes(c.length);
    EXPECT_EQ(reference_siphash(2, 4, K0, K1, message), c.expected) << c.length;
    EXPECT_EQ(siphash24(message, K0, K1), c.expected) << c.length;
  }
}

TEST(SipHash, Sip13MatchesVectorsFromAnIndependentImplementation) {
  // SipHash-1-3 with the all-zero key, as computed by CPython's bytes hash
  // (its default algorithm) with hash randomisation off.
  struct Case {
    std::string message;
    uint64_t expected;
  };
  const Case cases[] = {
      {"\xff", 0x30406ea523c53defULL},
      {"a", 0x407448d2b89b1813ULL},
      {"a\xff", 0x719b50b9a4f0e9f3ULL},
      {"abc\xff", 0xef09e0f4895a251dULL},
      {"hello world\xff", 0x7161eb5598bec7cfULL},
      {counting_bytes(8), 0xead411e67ebe2eeaULL},
      {counting_bytes(15), 0xf30eb725bb91c9eaULL},
      {counting_bytes(16), 0x8972188433a5c5b7ULL},
      {counting_bytes(64), 0x75e05fd5bbc870c6ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(siphash13(c.message), c.expected) << c.message.size();
    EXPECT_EQ(reference_siphash(1, 3, 0, 0, c.message), c.expected) << c.message.size();
  }
}

TEST(SipHash, LibraryAgreesWithReferenceOverLengthsAndKeys) {
  const uint64_t keys[][2] = {{0, 0}, {K0, K1}, {~0ULL, 0x0123456789abcdefULL}};
  for (const auto& key : keys) {
    for (size_t n = 0; n <= 70; ++n) {
      std::string message = counting_bytes(n);
      for (char& ch : message) ch = static_cast<char>(ch * 37 + 11);
      const uint64_t k0 = key[0];
      const uint64_t k1 = key[1];
      EXPECT_EQ(siphash13(message, k0, k1), reference_siphash(1, 3, k0, k1, message));
      EXPECT_EQ(siphash24(message, k0, k1), reference_siphash(2, 4, k0, k1, message));
    }
  }
}

TEST(SipHash, IncrementalUpdatesEqualOneShot) {
  const std::string message = counting_bytes(41);
  const uint64_t whole = siphash13(message, K0, K1);
  for (size_t split = 0; split <= message.size(); ++split) {
    SipHasher13 hasher(K0, K1);
    hasher.update(std::string_view(message).substr(0, split));
    hasher.update(std::string_view(message).substr(split));
    EXPECT_EQ(hasher.finish(), whole) << split;
  }
}

TEST(SipHash, TextKeyHashIsSip13OverTextAndTerminator) {
  for (const std::string text : {"", "a", "abc", "hello world", "0123456"}) {
    EXPECT_EQ(text_key_hash(text), siphash13(text + "\xff")) << text;
  }
  // The terminator keeps a text apart from its own extensions.
  EXPECT_NE(text_key_hash("ab"), text_key_hash(std::string("ab\0", 3)));
}

}  // namespace
}  // namespace lumacel
