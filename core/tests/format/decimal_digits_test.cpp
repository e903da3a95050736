#include "format/decimal_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace lumacel {
namespace {

std::string digits_text(const DecimalDigits& d) {
  std::string s;
  for (uint8_t i = 0; i < d.count; ++i) s += static_cast<char>('0' + d.digit[i]);
  return s + "e" + std::to_string(d.exponent);
}

// The reference: the exact binary value rounded to 15 digits by the
// standard library, trailing zeros removed.
std::string reference_digits(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                 std::chars_format::scientific, 14);
  const std::string text(buf, res.ptr);
  const size_t e = text.find('e');
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(std::stoi(text.substr(e + 1)));
}

TEST(DecimalDigits, KnownValues) {
  struct Case {
    double value;
    std::string digits;
  };
  const Case cases[] = {
      {0, "0e0"},
      {-0.0, "0e0"},
      {1, "1e0"},
      {-1234500, "12345e6"},
      {2.675, "2675e0"},
      {0.1 + 0.2, "3e-1"},
      {1.0 / 3, "333333333333333e-1"},
      {999999999999999, "999999999999999e14"},
      {1e15, "1e15"},
      {1000000000000005, "1e15"},                  // a tie goes to the even digit
      {1000000000000015, "100000000000002e15"},    //
      {9999999999999999.0, "1e16"},
      {5e-324, "494065645841247e-324"},             // subnormal
      {1.7976931348623157e308, "179769313486232e308"},
  };
  for (const auto& c : cases) EXPECT_EQ(digits_text(decimal_digits(c.value)), c.digits) << c.value;
}

TEST(DecimalDigits, MatchesExactRoundingOnRandomValues) {
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<int> exponent(-300, 300);
  std::uniform_int_distribution<uint64_t> fifteen(100000000000000ull, 999999999999999ull);
  for (int i = 0; i < 100000; ++i) {
    double v = 0;
    if (i % 2 == 0) {
      v = std::bit_cast<double>(rng());  // any bit pattern
    } else {
      // A 16-digit decimal ending in 5: a half in its shortest form.
      const std::string text = std::to_string(fifteen(rng)) + "5e" + std::to_string(exponent(rng));
      std::from_chars(text.data(), text.data() + text.size(), v);
    }
    if (!std::isfinite(v) || v == 0) continue;
    ASSERT_EQ(digits_text(decimal_digits(v)), reference_digits(v)) << v;
  }
}

TEST(RoundFixed, RoundsTheDecimalDigitsHalfAwayFromZero) {
  struct Case {
    double value;
    int64_t shift;
    uint32_t decimals;
    std::string integer;
    std::string fraction;
  };
  const Case cases[] = {
      {2.675, 0, 2, "2", "68"},
      {1.005, 0, 2, "1", "01"},
      {0.125, 0, 2, "0", "13"},
      {-1.234, 0, 2, "1", "23"},
      {0.5, 0, 0, "1", ""},
      {0.4, 0, 0, "0", ""},
      {999.5, 0, 0, "1000", ""},
      {0.001, 0, 2, "0", "00"},
      {0.006, 0, 2, "0", "01"},
      {0.0004, 0, 3, "0", "000"},
      {0.0005, 0, 3, "0", "001"},
      {12345, -4, 2, "1", "23"},
      {0.125, 2, 0, "13", ""},
      {1234567, -6, 0, "1", ""},
      {1e20, 0, 0, "100000000000000000000", ""},
      {0, 2, 2, "0", "00"},  // zero stays one digit however it is scaled
      {5, -10, 3, "0", "000"},
      {0.999, 0, 2, "1", "00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_fixed(c.value, c.shift, c.decimals), (FixedDigits{c.integer, c.fraction}))
        << c.value << " shift " << c.shift << " decimals " << c.decimals;
  }
}

}  // namespace
}  // namespace lumacel
