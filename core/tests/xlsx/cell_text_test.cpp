// Cell value texts read as numbers: the quick path for plain decimals must
// give exactly the correctly rounded value the general parser gives, and
// refuse what it refuses.
#include "xlsx/cell_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lumacel {
namespace {

// The value of a decimal text by the library's correctly rounded parser:
// an optional sign, then digits with at most one point (no exponent).
std::optional<double> reference(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

void expect_same(const std::string& text) {
  const std::optional<double> got = parse_cell_number(text);
  const std::optional<double> want = reference(text);
  ASSERT_EQ(got.has_value(), want.has_value()) << '"' << text << '"';
  if (!got) return;
  ASSERT_EQ(std::signbit(*got), std::signbit(*want)) << '"' << text << '"';
  ASSERT_EQ(*got, *want) << '"' << text << '"';
}

TEST(CellText, PlainDecimalsReadAsTheirCorrectlyRoundedValue) {
  const std::vector<std::string> cases = {
      "0", "-0", "+0", "7", "-7", "123456", "12345.678", "0.1", ".5", "5.", "-.25",
      "999999999999999",          // 15 digits: the quick path
      "9999999999999999",         // 16: the general parser
      "0.000000000000000000001",  // 21 fraction digits, one significant
      "0.00000000000000000000000012345",  // more than 22 fraction digits
      "000000000000000000000012.5",       // leading zeros are not significant
      "0.1234567890123456",               // 16 significant after the point
      "1.00000000000000000000",           // trailing zeros count as digits
      "18446744073709551616",             // wraps 64 bits
      "123456789012345678901234567890",
      "4.35", "2.675", "", ".", "-", "+", "--1", "1.2.3", "1,5", " 1", "1 ", "0x10",
  };
  for (const std::string& text : cases) expect_same(text);
}

TEST(CellText, RandomDecimalTextsAgreeWithTheGeneralParser) {
  uint64_t state = 2024;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const uint32_t shape = next() % 4;
    if (next() % 3 == 0) text += next() % 2 ? '-' : '+';
    const uint32_t length = 1 + next() % 24;
    bool point = false;
    for (uint32_t k = 0; k < length; ++k) {
      const uint32_t pick = next() % 12;
      if (shape == 0 && pick == 10) {
        text += '.';  // any number of points
      } else if (pick == 11 && !point && shape != 3) {
        text += '.';
        point = true;
      } else if (shape == 2 && k < 6) {
        text += '0';  // leading zeros
      } else {
        text += static_cast<char>('0' + next() % 10);
      }
    }
    expect_same(text);
  }
}

}  // namespace
}  // namespace lumacel
