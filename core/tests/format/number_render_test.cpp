#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "format/builtin_formats.h"
#include "format/general_form.h"
#include "render_test_util.h"

namespace lumacel {
namespace {

using testing::expect_renders;
using testing::RenderCase;

std::string builtin(uint32_t id) { return std::string(*builtin_format_code(id)); }

TEST(RenderNumber, PlainSections) {
  const RenderCase cases[] = {
      {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -1.234, "-1.23"},
      {"0.00", -0.001, "0.00"},  // only zeros shown: no sign
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0", -0.5, "-1"},
      {"0", -0.4, "0"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", -1234567, "-1,234,567"},
      {"#,##0", 999.5, "1,000"},
      {"#,##0", 0.4, "0"},
      {"#,###", 0, ""},
      {"0,000,,", 1234567, "0,001"},
      {"0.##", 1, "1."},
      {"#.##", 0.5, ".5"},
      {"#.##", 0, "."},
      // Trailing zeros under fraction ? placeholders show as spaces.
      {"0.0?", 0.5, "0.5 "},
      {"??0", 5, "  5"},
      {"0.0,\"K\"", 1234, "1.2K"},
      {"0%", 0.125, "13%"},
      {"0.00%", 0.12345, "12.35%"},
      {"000-00-0000", 123456789, "123-45-6789"},
      {";;;", 12.5, ""},
      {";;;", -12.5, ""},
      {";;;", 0, ""},
      {"0;-0;\"zero\"", 0, "zero"},
      // Beyond the table.
      {"0%", 0, "0%"},
      {"0.00%", 0, "0.00%"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0", 0, "0"},
      {"#,##0", 1e20, "100,000,000,000,000,000,000"},
      {"0,000", 5, "0,005"},
      {"?,??0", 5, "   5"},
      {"00000", 123, "00123"},
      {"0.00", -0.0, "0.00"},
      {"0.#?", 0.5, "0.5 "},
      {"0.?#", 0.5, "0.5"},
      {"0.??", 0, "0.  "},
      {"0.#.", 1, "1."},       // a last '.' with no fraction digit shown drops
      {"0.#.", 1.5, "1.5."},
      {"#,##0.0,,\"M\"", 1234567, "1.2M"},
      {"0;0", -5, "5"},        // two sections: the second carries any sign
      {"0;-0", -5, "-5"},
      {"0;0", 0, "0"},
      {"0;(0);\"-\"", -0.0, "-"},
      {"#,##0 ;(#,##0)", -5, "(5)"},
      {"General\" kg\"", 1.5, "1.5 kg"},
      {"General\" kg\"", -1.5, "-1.5 kg"},
      {"\"n=\"General", 1e20, "n=1E+20"},
      {"\"x\"", 5, "x"},
      {"\"x\"", -5, "-x"},     // no digit placeholders: the sign always shows
      {"\"#\"0", -5, "-#5"},
  };
  for (const auto& c : cases) expect_renders(c);
}

TEST(RenderNumber, ExponentSections) {
  const RenderCase cases[] = {
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 99999, "1.00E+05"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.00E+00", -12345, "-1.23E+04"},
      {"0.00E+00", 1e100, "1.00E+100"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"##0.0E+0", 0.5, "500.0E-3"},
      {"##0.0E+0", 999999, "1.0E+6"},
      {"0.0E-0", 12345, "1.2E4"},
      // Beyond the table.
      {"0.0E-0", 0.00012345, "1.2E-4"},
      {"0E+0", 0, "0E+0"},
      {"0.00E+00", 1e-300, "1.00E-300"},
      {"0.00E+00", 5e-324, "4.94E-324"},
      {"000E+00", 12345, "12E+03"},
      {"\"x\"0.0E+0\"y\"", 100, "x1.0E+2y"},
      {"0.0E+0;(0.0E+0)", -12345, "(1.2E+4)"},
      {"0.0%E+0", 12345, "1.2E+4"},  // percent has no effect here
  };
  for (const auto& c : cases) expect_renders(c);
}

TEST(RenderNumber, BuiltinCurrencyAndAccounting) {
  const RenderCase cases[] = {
      {builtin(5), 1234, "$1,234 "},
      {builtin(5), -1234, "($1,234)"},
      {builtin(5), 0, "$0 "},
      {builtin(43), 0, " -   "},
      {builtin(43), 1234.5, " 1,234.50 "},
      {builtin(43), -1234.5, " (1,234.50)"},
      {builtin(44), 12, " $12.00 "},
      {builtin(37), 1234, "1,234 "},
      {builtin(11), 12345, "1.23E+04"},
      {builtin(48), 12345, "12.3E+3"},
  };
  for (const auto& c : cases) expect_renders(c);
}

TEST(RenderNumber, NonFiniteIsNumWhateverTheFormat) {
  for (const char* code : {"0.00", "yyyy-mm-dd", ";;;", "0.00E+00"}) {
    const auto format = parse_format(code);
    ASSERT_TRUE(format);
    EXPECT_EQ(render_number(*format, std::numeric_limits<double>::quiet_NaN(), false), "#NUM!");
    EXPECT_EQ(render_number(*format, -std::numeric_limits<double>::infinity(), false), "#NUM!");
  }
}

TEST(RenderNumber, AppendsToExistingText) {
  const auto format = parse_format("0.0");
  std::string out = "[";
  append_number(out, *format, -2.25, false);
  EXPECT_EQ(out, "[-2.3");
}

// A section of General and literals shows exactly the General form of the
// value between its literals, over a sweep of magnitudes, signs and digit
// counts (its rendering skips the placeholder digits it never uses).
TEST(RenderNumber, GeneralSectionsShowTheGeneralForm) {
  const std::vector<std::tuple<std::string, std::string, std::string>> codes = {
      {"General", "", ""}, {"General\" kg\"", "", " kg"}, {"\"n=\"General", "n=", ""},
      {"[Blue]General", "", ""},
      // A literal that nearly fills the renderer's buffer before the number.
      {"\"" + std::string(120, 'x') + "\"General", std::string(120, 'x'), ""}};
  std::vector<double> values = {0, 1, -1, 0.5, 1e-10, 123456789012.0, 1e20, -2.5e-7,
                                47115, 12345.68, 0.1 + 0.2, 99999999999.5};
  uint64_t state = 12345;
  for (int i = 0; i < 4000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
    const int exponent = static_cast<int>(state % 31) - 15;
    const double value = mantissa * std::pow(10.0, exponent) * ((state >> 7) % 2 ? -1 : 1);
    values.push_back(value);
    values.push_back(std::round(value * 100) / 100);
  }
  for (const auto& [code, before, after] : codes) {
    const auto format = parse_format(code);
    ASSERT_TRUE(format) << code;
    for (const double value : values) {
      const std::string general = render_general(std::fabs(value));
      const std::string sign = value < 0 ? "-" : "";
      ASSERT_EQ(render_number(*format, value, false), sign + before + general + after)
          << code << " " << value;
    }
  }
}

}  // namespace
}  // namespace lumacel
