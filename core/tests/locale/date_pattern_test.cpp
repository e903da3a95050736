#include "locale/date_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "format/format_parser.h"
#include "format/format_table.h"
#include "locale/posix_locale_source.h"

namespace lumacel {
namespace {

class FixedSource final : public LocaleSource {
 public:
  FixedSource(std::optional<std::string> calendar, std::optional<std::string> picture)
      : calendar_(std::move(calendar)), picture_(std::move(picture)) {}
  std::optional<std::string> calendar_type() const override { return calendar_; }
  std::optional<std::string> short_date_picture() const override { return picture_; }

 private:
  std::optional<std::string> calendar_;
  std::optional<std::string> picture_;
};

// The text of value under the date pattern's id 14 and id 22 styles.
std::string shown(const std::string& pattern, uint32_t id, double value) {
  const std::vector<uint32_t> ids = {id};
  std::string out;
  append_styled_number(out, resolve_style_formats(ids, {}, pattern), 0, value, false);
  return out;
}

TEST(DatePattern, FollowsTheUserSettings) {
  struct Case {
    std::optional<std::string> calendar;
    std::optional<std::string> picture;
    std::string pattern;
  };
  const Case cases[] = {
      {"1", "M/d/yyyy", "m\\/d\\/yyyy"},
      {"2", "dd.MM.yyyy", "dd\\.mm\\.yyyy"},
      {std::nullopt, "yyyy/MM/dd", "yyyy\\/mm\\/dd"},  // unknown calendar: go on
      {"", "yyyy/MM/dd", "yyyy\\/mm\\/dd"},
      {"3", "M/d/yyyy", "yyyy-mm-dd"},                  // not Gregorian
      {"12", "M/d/yyyy", "yyyy-mm-dd"},
      {"1", "gg y/M/d", "yyyy-mm-dd"},
      {"1", "'abc", "yyyy-mm-dd"},
      {"1", "", "yyyy-mm-dd"},
      {"1", std::nullopt, "yyyy-mm-dd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date_pattern_from(FixedSource(c.calendar, c.picture)), c.pattern)
        << c.picture.value_or("(none)");
  }
}

TEST(DatePattern, ShortDateIdsShowTheUserPattern) {
  struct Case {
    std::string picture;
    uint32_t id;
    double value;
    std::string text;
  };
  const Case cases[] = {
      {"M/d/yyyy", 14, 45000, "3/15/2023"},
      {"M/d/yyyy", 22, 45000.5, "3/15/2023 12:00"},
      {"dd.MM.yyyy", 14, 45000, "15.03.2023"},
      {"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'", 14, 45000,
       "2023\xE5\xB9\xB4" "3\xE6\x9C\x88" "15\xE6\x97\xA5"},
      {"gg y/M/d", 14, 45000, "2023-03-15"},
  };
  for (const auto& c : cases) {
    const std::string pattern = date_pattern_from(FixedSource("1", c.picture));
    EXPECT_EQ(shown(pattern, c.id, c.value), c.text) << c.picture;
  }
}

TEST(DatePattern, ComputedOncePerProcess) {
  std::vector<const std::string*> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &locale_date_pattern(); });
  }
  for (auto& t : threads) t.join();
  for (const auto* p : seen) EXPECT_EQ(p, seen[0]);
  const auto format = parse_format(*seen[0]);
  ASSERT_TRUE(format);
  EXPECT_TRUE(format->has_date_section());
}

TEST(LocalizeExcelFormat, ReplacesOnlyTheTwoShortDateCodes) {
  const std::string pattern = "dd\\.mm\\.yyyy";
  EXPECT_EQ(localize_excel_format("m/d/yyyy", pattern), pattern);
  EXPECT_EQ(localize_excel_format("m/d/yyyy h:mm", pattern), pattern + " h:mm");
  EXPECT_EQ(localize_excel_format("m/d/yy", pattern), std::nullopt);
  EXPECT_EQ(localize_excel_format("M/D/YYYY", pattern), std::nullopt);
  EXPECT_EQ(localize_excel_format("0.00", pattern), std::nullopt);
  EXPECT_EQ(localize_excel_format("m/d/yyyy"), locale_date_pattern());
}

}  // namespace
}  // namespace lumacel
