// Plans must give exactly the text the general renderer gives, byte for
// byte, for every value they take; they may decline values (those render
// the general way), but must take the common ones.
#include "format/number_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "format/builtin_formats.h"
#include "format/format_parser.h"
#include "format/format_table.h"
#include "format/render_number.h"

namespace lumacel {
namespace {

uint64_t g_seed = 0x2545F4914F6CDD1Dull;
uint64_t next_random() {
  g_seed ^= g_seed << 13;
  g_seed ^= g_seed >> 7;
  g_seed ^= g_seed << 17;
  return g_seed;
}

// Values a number format meets: whole numbers, typed amounts and their
// binary neighbours, ties at every count of decimals, the edges of the
// fixed range, tiny and huge values, both zeros, and random doubles.
std::vector<double> number_values() {
  std::vector<double> values = {
      0, -0.0, 1, -1, 7, 10, 99, 100, 999, 1000, 999999, 1000000, 1234567, 44927,
      0.5, 1.5, 2.5, -2.5, 0.125, 0.005, 0.015, 0.045, 1.005, 2.675, 1.0049999, 1.995,
      9.995, 99.995, 999.9995, 0.1 + 0.2, 0.1 + 0.7, 1.0 / 3, 2.0 / 3, -1.0 / 3,
      1e-5, 1e-7, 5e-8, 1.5e-8, 1e-9, 1e-300, 5e-324, 12345678.12345678, 0.12345678,
      0.123456785, 12345678901, 123456789012, 99999999999999, 1e14, 1e14 - 1,
      99999999999999.5, 1e15, 1e15 + 1, -1e15, 1e16, 1e21, 1e100, 1.7976931348623157e308,
      std::nextafter(0.1, 1.0), std::nextafter(2.675, 0.0), std::nextafter(0.005, 1.0),
      std::nextafter(1e14, 0.0), std::nextafter(1.0, 0.0), 4503599627370495.5,
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity()};
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  for (int i = 0; i < 20'000; ++i) {
    const uint64_t digits = next_random() % 100'000'000'000'000ull >> (next_random() % 44);
    const double typed = static_cast<double>(digits) / kPowers[next_random() % 11];
    values.push_back(typed);
    values.push_back(std::nextafter(typed, 1e300));
    uint64_t bits = (next_random() & 0x000FFFFFFFFFFFFFull) | ((990 + next_random() % 80) << 52);
    double arbitrary;
    std::memcpy(&arbitrary, &bits, sizeof arbitrary);
    values.push_back(arbitrary);
  }
  const size_t count = values.size();
  for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  return values;
}

// Serial dates and times: whole days and the edges of the calendar (day 0,
// the day that never was, the last day), whole seconds, times at and near
// half a second, midnight and noon, negative serials.
std::vector<double> date_values() {
  std::vector<double> values = {
      0, -0.0, 1, 59, 60, 61, 366, 1462, 36526, 44927, 2958465, 2958465.99999,
      2958465.999999, 2958466, 1e9, -1, -0.5, 0.5, 0.25, 0.75, 0.999994, 0.999995, 0.9999999,
      1.5 / 86400, 0.5 / 86400, 44927 + 0.5 / 86400, 44927 + 1.49 / 86400, 44927 + 43199.5 / 86400,
      44927 + 43200.0 / 86400, 45000.75, std::nextafter(45000.5, 0.0)};
  for (int i = 0; i < 20'000; ++i) {
    const double day = static_cast<double>(next_random() % 2958470);
    const double seconds = static_cast<double>(next_random() % (86400 * 10)) / 10;
    values.push_back(day + seconds / 86400);
    values.push_back(day);
  }
  return values;
}

struct Differences {
  size_t taken = 0;
  size_t differ = 0;
};

// Renders every value through the plan and the general way, and reports the
// first texts (or colours) that differ.
Differences compare(const std::string& code, const std::vector<double>& values, bool date1904) {
  Differences d;
  const auto format = parse_format(code);
  if (!format) {
    ADD_FAILURE() << "unsupported code " << code;
    return d;
  }
  const auto plan = NumberPlan::make(*format);
  if (!plan) {
    ADD_FAILURE() << "no plan for " << code;
    return d;
  }
  for (const double value : values) {
    char buf[NumberPlan::kMaxText];
    uint8_t color = 0xFF;
    const size_t n = plan->write(buf, value, date1904, color);
    if (n == 0) continue;
    ++d.taken;
    std::string expected;
    RenderMarks marks;
    append_number(expected, *format, value, date1904, &marks);
    const std::string planned(buf, n);
    if ((planned != expected || color != marks.color) && ++d.differ <= 10) {
      ADD_FAILURE() << "code " << code << ", value " << std::setprecision(17) << value
                    << ": plan \"" << planned << "\" colour " << int(color) << ", general \""
                    << expected << "\" colour " << int(marks.color);
    }
  }
  return d;
}

TEST(NumberPlan, NumbersShowWhatTheGeneralRendererShows) {
  const std::vector<double> values = number_values();
  const char* const codes[] = {
      "General", "[Red]General", "0", "0.00", "#,##0", "#,##0.00", "#,##0.000", "0.0",
      "0.00000000", "#0.0", ".00", "#.00", "0.", "00000", "#,##0.00_);(#,##0.00)",
      "#,##0 ;(#,##0)", "#,##0.00;[Red](#,##0.00)", "\"$\"#,##0_);\\(\"$\"#,##0\\)",
      "0.00;-0.00;0", "[Blue]0.00;[Red]0.00", "0.00 \"kg\"", "\"1x\"0.0", "\"EUR \"#,##0.00",
      "#,##0,000.00", "000,000"};
  for (const char* code : codes) {
    EXPECT_EQ(compare(code, values, false).differ, 0u) << code;
    // Whole numbers and typed amounts never go the general way.
    const std::vector<double> common = {0, 1, -1, 44927, 1234.5, 2763.858, -582557.64, 0.05};
    EXPECT_EQ(compare(code, common, false).taken, common.size()) << code;
  }
}

TEST(NumberPlan, DatesShowWhatTheGeneralRendererShows) {
  const std::vector<double> values = date_values();
  const char* const codes[] = {
      "yyyy-mm-dd", "m/d/yyyy", "d-mmm-yy", "d-mmm", "mmm-yy", "mmmm d, yyyy", "dddd",
      "ddd dd mmm", "mmmmm", "mmmmmm yy", "yy", "yyyyy", "h:mm", "h:mm:ss", "hh:mm:ss",
      "h:mm AM/PM", "h:mm:ss am/pm", "hh:mm A/P", "h a/p", "yyyy-mm-dd h:mm",
      "yyyy-mm-dd hh:mm:ss", "dd.mm.yyyy", "[Blue]yyyy", "m/d/yyyy h:mm", "mm:ss", "d", "dd",
      "m", "\"day \"d\" of \"mmmm"};
  for (const bool date1904 : {false, true}) {
    for (const char* code : codes) {
      const Differences d = compare(code, values, date1904);
      EXPECT_EQ(d.differ, 0u) << code;
      EXPECT_GT(d.taken, values.size() / 2) << code;
    }
  }
}

// Every built-in format that has a plan gives the general renderer's text.
TEST(NumberPlan, BuiltinFormats) {
  std::vector<double> values = number_values();
  const std::vector<double> dates = date_values();
  values.insert(values.end(), dates.begin(), dates.end());
  size_t planned = 0;
  for (uint32_t id = 0; id < 50; ++id) {
    const auto code = builtin_format_code(id);
    if (!code) continue;
    const auto format = parse_format(*code);
    if (!format || !NumberPlan::make(*format)) continue;
    ++planned;
    EXPECT_EQ(compare(std::string(*code), values, false).differ, 0u) << *code;
  }
  // General, the numbers (1-4, 5-8 and 37-40) and the dates and times.
  EXPECT_GE(planned, 20u);
}

// Formats a plan cannot render exactly by construction have none; their
// values always go the general way.
TEST(NumberPlan, OtherFormatsHaveNone) {
  const char* const codes[] = {"0%", "0.00E+00", "# ?/?", "#,##0.00,", "0.0#", "?.??",
                               "_(* #,##0_)", "[<100]0;0.00", "0 \"a\" 0", "mm:ss.0",
                               "[h]:mm:ss", "0.0000000000", "General;General"};
  for (const char* code : codes) {
    const auto format = parse_format(code);
    ASSERT_TRUE(format) << code;
    EXPECT_EQ(NumberPlan::make(*format), nullptr) << code;
  }
  // More placeholders than a plan pads to, even where the count would wrap
  // round a byte to a small one (275 = 256 + 19, 258 = 256 + 2).
  for (const std::string& code : {std::string(21, '0'), std::string(275, '0'),
                                  "0." + std::string(9, '0'), "0." + std::string(258, '0')}) {
    const auto format = parse_format(code);
    ASSERT_TRUE(format) << code.size();
    EXPECT_EQ(NumberPlan::make(*format), nullptr) << code.size();
  }
}

// The format table renders through the plans and keeps the marks' colour.
TEST(NumberPlan, StyledNumbersGoThroughThePlan) {
  const std::vector<uint32_t> ids = {0, 4, 165};
  const FormatTable table = resolve_style_formats(ids, {{165, "[Red]#,##0.00"}}, "yyyy-mm-dd");
  ASSERT_NE(table.find(1)->plan, nullptr);
  std::string out;
  RenderMarks marks;
  EXPECT_TRUE(append_styled_number(out, table, 2, -1234.5, false, &marks));
  EXPECT_EQ(out, "-1,234.50");
  EXPECT_EQ(marks.color, 3);
  out.clear();
  EXPECT_TRUE(append_styled_number(out, table, 1, 0.1 + 0.2, false, &marks));
  EXPECT_EQ(out, "0.30");
  EXPECT_EQ(marks.color, 0);
}

}  // namespace
}  // namespace lumacel
