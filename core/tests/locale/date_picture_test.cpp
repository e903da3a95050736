#include "locale/date_picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumacel {
namespace {

struct Case {
  std::string picture;
  std::optional<std::string> code;
};

TEST(ConvertDatePicture, TranslatesPictureLetters) {
  const Case cases[] = {
      {"M/d/yyyy", "m\\/d\\/yyyy"},
      {"dd.MM.yyyy", "dd\\.mm\\.yyyy"},
      {"yyyy/MM/dd", "yyyy\\/mm\\/dd"},
      {"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'",
       "yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\"d\"\xE6\x97\xA5\""},
      {"dd''MM''yyyy", "ddmmyyyy"},           // empty quotes add nothing
      {"d MMM yyyy", "d\\ mmm\\ yyyy"},
      {"yyyy-MM-dd 'week'", "yyyy\\-mm\\-dd\\ \"week\""},
      {"dd/MM/yyyy'", "dd\\/mm\\/yyyy"},      // an unclosed quote is dropped
      {"d.M.yyyy 'abc", "d\\.m\\.yyyy\\ "},
      {"yyyy\xC2\xB7MM", "yyyy\\\xC2\xB7mm"},  // a middle dot is not a letter
      {"gg y/M/d", std::nullopt},             // era
      {"yyyy-MM-dd H", std::nullopt},         // any other letter
      {"M/d/yyyy tt", std::nullopt},
      {"yyyy\xE5\xB9\xB4M", std::nullopt},     // an unquoted alphabetic character
      {"'abc", std::nullopt},                 // no date token remains
      {"//", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_date_picture(c.picture), c.code) << c.picture;
}

}  // namespace
}  // namespace lumacel
