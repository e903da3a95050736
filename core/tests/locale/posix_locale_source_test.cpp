#include "locale/posix_locale_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "locale/date_picture.h"

namespace lumacel {
namespace {

struct Case {
  std::string format;
  std::optional<std::string> picture;
};

TEST(TranslateStrftimeDate, MapsDateFieldsToPictureLetters) {
  const Case cases[] = {
      {"%m/%d/%Y", "MM/dd/yyyy"},
      {"%d.%m.%Y", "dd.MM.yyyy"},
      {"%d/%m/%y", "dd/MM/yy"},
      {"%e.%m.%Y", "d.MM.yyyy"},
      {"%Y-%m-%d", "yyyy-MM-dd"},
      {"%Y. %m. %d.", "yyyy. MM. dd."},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
       "yyyy'\xE5\xB9\xB4'MM'\xE6\x9C\x88'dd'\xE6\x97\xA5'"},
      {"%d de %m", "dd' de 'MM"},     // text with letters is quoted
      {"%d'%m", "ddMM"},              // a picture cannot hold an apostrophe
      {"%d%%%m", "dd%MM"},
      {"%b %d %Y", std::nullopt},
      {"%a %d.%m.%Y", std::nullopt},
      {"%x", std::nullopt},
      {"%Ey", std::nullopt},          // era year
      {"%Od.%m", std::nullopt},       // alternative digits
      {"%d.%m.%", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(translate_strftime_date(c.format), c.picture) << c.format;
}

TEST(TranslateStrftimeDate, ConvertsToTheExpectedCodes) {
  struct CodeCase {
    std::string format;
    std::string code;
  };
  const CodeCase cases[] = {
      {"%m/%d/%Y", "mm\\/dd\\/yyyy"},
      {"%d.%m.%Y", "dd\\.mm\\.yyyy"},
      {"%Y. %m. %d.", "yyyy\\.\\ mm\\.\\ dd\\."},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
       "yyyy\"\xE5\xB9\xB4\"mm\"\xE6\x9C\x88\"dd\"\xE6\x97\xA5\""},
  };
  for (const auto& c : cases) {
    const auto picture = translate_strftime_date(c.format);
    ASSERT_TRUE(picture) << c.format;
    EXPECT_EQ(convert_date_picture(*picture), c.code) << c.format;
  }
}

TEST(PosixLocaleSource, GivesNoPictureWithoutAUserLocale) {
  for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "xx_NO.UTF-8"}) {
    const PosixLocaleSource source(name);
    EXPECT_EQ(source.short_date_picture(), std::nullopt) << name;
    EXPECT_EQ(source.calendar_type(), "1") << name;
  }
}

}  // namespace
}  // namespace lumacel
