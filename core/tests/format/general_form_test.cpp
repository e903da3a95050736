#include "format/general_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "support/xorshift.h"

namespace lumacel {
namespace {

struct GeneralCase {
  double value;
  std::string text;
};

TEST(RenderGeneral, ShowsTenDigitsFixedOrSixScientific) {
  const GeneralCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-1.5, "-1.5"},
      {1.0 / 3, "0.333333333"},
      {2.0 / 3, "0.666666667"},
      {100.0 / 3, "33.33333333"},
      {1234567890.5, "1234567891"},
      {12345678901, "12345678901"},
      {123456789012, "1.23457E+11"},
      {1e15, "1E+15"},
      {0.00001, "0.00001"},
      {0.000012345678, "1.23457E-05"},
      {1e-9, "0.000000001"},
      {1.5e-9, "1.5E-09"},
      {1e-10, "1E-10"},
      {1e100, "1E+100"},
      {0.1 + 0.2, "0.3"},
      {99999999999.5, "100000000000"},
      {-123456789012, "-1.23457E+11"},
      {999999.9999999, "1000000"},
      {999999400000, "9.99999E+11"},
      {999999500000, "1E+12"},
      {5e-324, "4.94066E-324"},
      {1.7976931348623157e308, "1.79769E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_general(c.value), c.text) << c.value;
}

TEST(RenderGeneral, NonFiniteIsNum) {
  EXPECT_EQ(render_general(std::numeric_limits<double>::quiet_NaN()), "#NUM!");
  EXPECT_EQ(render_general(std::numeric_limits<double>::infinity()), "#NUM!");
  EXPECT_EQ(render_general(-std::numeric_limits<double>::infinity()), "#NUM!");
}

TEST(RenderGeneral, AppendsToExistingText) {
  std::string out = "x=";
  append_general(out, 2.5);
  EXPECT_EQ(out, "x=2.5");
}

std::string by_digits(double v) {
  char buf[kMaxGeneralLength];
  return std::string(buf, write_general_by_digits(buf, v));
}

// The shortcut for whole numbers and short decimals must show exactly what
// the digit-by-digit form shows: the edges of its range, of the ten digits
// General keeps and of each count of decimals, ties, the binary neighbours
// of typed decimals, and a sweep of typed amounts and arbitrary doubles.
TEST(RenderGeneral, ShortcutShowsWhatTheDigitsShow) {
  std::vector<double> values = {
      1e-4, 0.0001, 0.00009999, 0.000099999999, 0.00012345678, 0.0001234567891, 0.05, 0.1, 0.7,
      0.30000000000000004, 1.0 / 3, 0.123456789, 0.1234567891, 0.999999999, 0.9999999999,
      0.99999999995, 1, 1.005, 2.675, 9.999999999, 9.9999999995, 10, 99.99, 1234.56,
      123456789.1, 123456789.12, 123456789.5, 999999999.5, 999999999.49, 1234567890.5,
      9999999999, 9999999999.4, 9999999999.5, 12345678901, 99999999999, 99999999999.5,
      1e11, 1e11 - 1, 1e11 + 1, 4503599627370495.5, 36526, 45000.75, 0.5, 1.5, 2.5,
      std::nextafter(0.1, 1.0), std::nextafter(0.1, 0.0), std::nextafter(1e-4, 0.0),
      std::nextafter(1e11, 0.0), std::nextafter(2.675, 3.0), std::nextafter(1.0, 0.0),
      // Ten and eleven digits at each side of a rounding, and past the range.
      0.00001, 0.00099999999, 0.000999999995, 12.345678905, 12.345678904999, 1234567890.49,
      12345678901.5, 99999999999.4, 123456789012.5, 1e15 + 1, 1e15 - 1, 1e16, 1e21, 1e-5,
      0.1 + 0.2, 0.1 + 0.7, 1 - 1e-16, 4.35, 4.345, 1e8 + 0.5, 1e9 + 0.25};
  // Typed amounts: whole numbers of cents, tenths of a milli, and so on.
  test::XorShift64 random(0x9E3779B97F4A7C15ull);
  const auto next = [&random] { return random.next(); };
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  for (int i = 0; i < 200'000; ++i) {
    const uint64_t digits = next() % 100'000'000'000'000ull >> (next() % 40);
    values.push_back(static_cast<double>(digits) / kPowers[next() % 11]);
    uint64_t bits = (next() & 0x000FFFFFFFFFFFFFull) | ((1000 + next() % 60) << 52);
    double arbitrary;
    std::memcpy(&arbitrary, &bits, sizeof arbitrary);
    values.push_back(arbitrary);
  }
  // Near a half of the last digit shown, where the shortcut must leave the
  // rounding to the digits, and just far enough off that it does not: at
  // every count of whole digits (so every count of decimals shown), the
  // fifteen-digit step of eleven-digit numbers among them.
  for (int whole_digits = 0; whole_digits <= 11; ++whole_digits) {
    const int decimals = whole_digits == 0 ? 9 : std::max(0, 10 - whole_digits);
    const double unit = 1 / kPowers[decimals];
    for (const double offset : {0.0, 1e-7, 1e-6, 2e-5, 5e-5, 6e-5, 1e-4, 9.99e-4, 1e-3, 1.001e-3,
                                2e-3, 0.25}) {
      for (int i = 0; i < 200; ++i) {
        // whole_digits digits before the point (none: below 1), then
        // decimals random ones.
        const auto top = whole_digits == 0 ? 0 : static_cast<uint64_t>(kPowers[whole_digits - 1]);
        const uint64_t n = top == 0 ? 0 : top + next() % (9 * top);
        const auto shown = static_cast<uint64_t>(kPowers[decimals]);
        const double base = static_cast<double>(n) + static_cast<double>(next() % shown) * unit;
        for (const double sign : {1.0, -1.0}) {
          const double v = base + unit * (0.5 + sign * offset);
          if (v >= 1e-4 && v < 1e11) values.push_back(v);
        }
      }
    }
  }
  size_t differ = 0;
  for (const double value : values) {
    for (const double v : {value, -value}) {
      if (render_general(v) != by_digits(v) && ++differ <= 10) {
        ADD_FAILURE() << std::setprecision(17) << v << ": " << render_general(v) << " vs "
                      << by_digits(v);
      }
    }
  }
  EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace lumacel
