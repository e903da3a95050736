#include "format/search_prefilter.h"

#include <gtest/gtest.h>

#include <string>

#include "format/format_parser.h"

namespace lumacel {
namespace {

struct Case {
  const char* code;  // null: the General form
  std::string query;
  bool may_contain;
};

TEST(CouldContain, AllowsOnlyCharactersTheFormatCanShow) {
  const Case cases[] = {
      {nullptr, "123", true},
      {nullptr, "1.5e-05", true},
      {nullptr, "-12", true},
      {nullptr, "1e+11", true},
      {nullptr, "abc", false},
      {nullptr, "1-2", false},   // a minus inside a number follows an e
      {nullptr, "1,234", false},
      {nullptr, "1 2", false},
      {"0.00", "1.5", true},
      {"0.00", "1,5", false},
      {"0.00", "1-2", false},
      {"0.00", "#", false},
      {"0.00", "1 2", true},     // the space is always allowed
      {"#,##0", "1,234", true},
      {"0%", "5%", true},
      {"0", "5%", false},
      {"0.00E+00", "1.2e+04", true},
      {"0.00E+00", "1.2e-04", true},
      {"yyyy-mm-dd", "2023-03", true},
      {"yyyy-mm-dd", "###", true},
      {"yyyy-mm-dd", "mar", false},
      {"d-mmm-yy", "mar", true},
      {"dddd", "wednesday", true},
      {"h:mm AM/PM", "pm", true},
      {"h:mm AM/PM", "x", false},
      {"\"$\"#,##0", "$1", true},
      {"0;-0", "1-2", true},     // a literal holds a minus
      {"0 \"K\xC4\x8C\"", "k\xC4\x8D", true},  // literals are compared lower-cased
      {"0 \"K\xC4\x8C\"", "\xC4\x8C", false},
      {"[$\xE2\x82\xAC-407] #,##0.00", "\xE2\x82\xAC 1", true},
      {"General", "1e+5", true},
      {"General", "x", false},
      {"0", "", true},
  };
  for (const auto& c : cases) {
    std::optional<NumberFormat> format;
    if (c.code) {
      format = parse_format(c.code);
      ASSERT_TRUE(format) << c.code;
    }
    EXPECT_EQ(could_contain(format ? &*format : nullptr, c.query), c.may_contain)
        << (c.code ? c.code : "General form") << " / " << c.query;
  }
}

}  // namespace
}  // namespace lumacel
