#include "xml/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/xorshift.h"

namespace lumacel::xml::scan {
namespace {

// The search for a value's end, against the byte-at-a-time reading of what
// it answers, on random texts of every length up to a few blocks: bytes
// drawn mostly from the ones it looks for, so that a markup byte, a high
// byte or an underscore falls at every place of a block, before and after
// the end, and past the end (in the slack, where nothing may count).
TEST(ByteScan, ValueEndAndPlainnessMatchTheBytes) {
  const std::string alphabet = std::string("<&_ab\x80\xC3\xFF") + "xyz0";
  test::XorShift64 random(0x243F6A8885A308D3ull);
  const auto next = [&random] { return random.next(); };
  for (int round = 0; round < 20000; ++round) {
    const size_t length = next() % 70;
    std::vector<char> bytes(length + kScanSlack);
    for (char& c : bytes) {
      // Markup rarely, so that long plain runs occur too.
      const uint64_t r = next();
      c = r % 8 == 0 ? alphabet[r / 8 % alphabet.size()] : static_cast<char>('a' + r / 8 % 26);
    }
    const char* begin = bytes.data();
    const char* end = begin + length;

    const char* expected = begin;
    bool expected_plain = true;
    for (; expected < end && *expected != '<' && *expected != '&'; ++expected) {
      const auto byte = static_cast<uint8_t>(*expected);
      if (byte >= 0x80 || byte == '_') expected_plain = false;
    }
    bool plain = true;
    const char* found = find_markup_plain(begin, end, plain);
    ASSERT_EQ(found - begin, expected - begin) << "round " << round;
    ASSERT_EQ(plain, expected_plain) << "round " << round;

    // A plainness already lost stays lost.
    bool lost = false;
    find_markup_plain(begin, end, lost);
    ASSERT_FALSE(lost);
  }
}

}  // namespace
}  // namespace lumacel::xml::scan
