/*
 * Checks lossy decoding and validation against one table of byte strings, then the encoding of
 * single code points.
 */
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lumacel {
namespace {

struct LossyCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(Utf8, ReplacesEachMaximalInvalidSubpart) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  // Some literals are split because a hex escape would swallow a following "b" as one more digit.
  const LossyCase cases[] = {
      {"ascii", "plain text, long enough for the fast path", "plain text, long enough for the fast path"},
      {"two byte", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"four byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"lone continuation", "a\x80" "b", "a" + r + "b"},
      {"overlong", "\xC0\xAF", r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"truncated three byte", "\xE2\x82" "x", r + "x"},
      {"truncated at end", "abc\xE2\x82", "abc" + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"latin-1 byte", "na\xEFve", "na" + r + "ve"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.name;
    // Input is valid exactly when the lossy pass leaves it unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.name;
  }
}

TEST(Utf8, EncodesCodePoints) {
  std::string out;
  // One code point for each encoded length, from one byte to four.
  for (uint32_t cp : {0x41u, 0xE9u, 0x20ACu, 0x1F600u}) append_code_point(out, cp);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace lumacel
