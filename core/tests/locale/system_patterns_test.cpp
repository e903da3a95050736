// The system long date and long time behind [$-F800] and [$-F400]: ICU's
// patterns turned into format codes, and the codes the format table puts in
// place of such tags.
#include "locale/system_patterns.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/format_parser.h"
#include "format/format_table.h"
#include "format/render_number.h"

namespace lumacel {
namespace {

std::string shown(const std::string& code, double value) {
  auto format = parse_format(code);
  if (!format) return "unsupported: " + code;
  return render_number(*format, value, false);
}

TEST(SystemPatterns, IcuPatternsBecomeCodes) {
  const struct {
    std::string pattern;
    std::optional<std::string> shows;  // serial 45000.75 through the code
  } cases[] = {
      {"EEEE, MMMM d, y", "Wednesday, March 15, 2023"},  // en-US full date
      {"EEEE, d. MMMM y", "Wednesday, 15. March 2023"},  // de-DE
      {"y\u5E74M\u6708d\u65E5EEEE", "2023\u5E743\u670815\u65E5Wednesday"},
      {"EEE d MMM ''yy", "Wed 15 Mar '23"},
      {"h:mm:ss\u202Fa", "6:00:00 PM"},  // en-US medium time, ICU 72 and later
      {"HH:mm:ss", "18:00:00"},
      {"d 'de' MMMM 'de' y", "15 de March de 2023"},
      {"G y", std::nullopt},      // an era
      {"HH:mm:ss zzzz", std::nullopt},  // a zone
      {"'only text'", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto code = icu_pattern_to_code(c.pattern);
    ASSERT_EQ(code.has_value(), c.shows.has_value()) << c.pattern;
    if (code) {
      EXPECT_EQ(shown(*code, 45000.75), *c.shows) << c.pattern << " -> " << *code;
    }
  }
}

TEST(SystemPatterns, LocalesGiveTheirLongDateAndTime) {
  EXPECT_FALSE(long_date_code_for("C"));
  EXPECT_FALSE(long_time_code_for("POSIX"));
  const auto date = long_date_code_for("en_US.UTF-8");
  const auto time = long_time_code_for("en_US.UTF-8");
  ASSERT_TRUE(date);
  ASSERT_TRUE(time);
  EXPECT_EQ(shown(*date, 45000.75), "Wednesday, March 15, 2023");
  EXPECT_EQ(shown(*time, 45000.75), "6:00:00 PM");
  const auto german = long_date_code_for("de_DE");
  ASSERT_TRUE(german);
  EXPECT_EQ(shown(*german, 45000.75), "Wednesday, 15. March 2023");
}

TEST(SystemPatterns, TaggedCodesShowTheSystemLongDateAndTime) {
  const std::vector<uint32_t> ids = {164, 165, 166};
  const std::map<uint32_t, std::string> custom = {
      {164, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"},
      {165, "[$-f400]h:mm:ss\\ AM/PM"},
      {166, "[$-409]d-mmm-yy"}};
  bool formatted = false;
  auto text = [&](const FormatTable& table, size_t style) {
    std::string out;
    formatted = append_styled_number(out, table, style, 45000.75, false);
    return out;
  };
  const FormatTable system = resolve_style_formats(
      ids, custom, "yyyy-mm-dd", SystemPatterns{"dd\\.mm\\.yyyy", "hh\\.mm"});
  EXPECT_EQ(text(system, 0), "15.03.2023");
  EXPECT_EQ(text(system, 1), "18.00");
  EXPECT_EQ(text(system, 2), "15-Mar-23");
  // Without system patterns a tagged code shows the pattern after its tag.
  const FormatTable as_written = resolve_style_formats(ids, custom, "yyyy-mm-dd");
  EXPECT_EQ(text(as_written, 0), "Wednesday, March 15, 2023");
  EXPECT_EQ(text(as_written, 1), "6:00:00 PM");
  EXPECT_TRUE(formatted);
}

}  // namespace
}  // namespace lumacel
