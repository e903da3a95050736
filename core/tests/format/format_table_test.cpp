#include "format/format_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "format/builtin_formats.h"

namespace lumacel {
namespace {

std::string styled(const FormatTable& table, size_t style, double value, bool* formatted) {
  std::string out;
  *formatted = append_styled_number(out, table, style, value, false);
  return out;
}

TEST(BuiltinFormatCode, HoldsTheImpliedCodes) {
  EXPECT_EQ(builtin_format_code(0), "General");
  EXPECT_EQ(builtin_format_code(14), "m/d/yyyy");
  EXPECT_EQ(builtin_format_code(22), "m/d/yyyy h:mm");
  EXPECT_EQ(builtin_format_code(49), "@");
  EXPECT_EQ(builtin_format_code(13), "# ?\?/?\?");
  for (uint32_t id : {23u, 27u, 36u, 50u, 164u, 0xFFFFFFFFu}) EXPECT_FALSE(builtin_format_code(id));
}

TEST(ResolveStyleFormats, ChoosesTheCodeOfEachStyle) {
  const std::vector<uint32_t> ids = {0, 14, 22, 49, 27, 164, 2, 165, 2};
  const std::map<uint32_t, std::string> custom = {{164, "[>100]0"}, {165, "0.0\" kg\""}};
  // 27 has no code; every other code is within the supported language.
  const FormatTable table = resolve_style_formats(ids, custom, "dd\\.mm\\.yyyy");
  ASSERT_EQ(table.size(), ids.size());
  const std::string names[] = {"General",   "dd\\.mm\\.yyyy", "dd\\.mm\\.yyyy h:mm",
                               "@",         "Format 27",      "[>100]0",
                               "0.00",      "0.0\" kg\"",     "0.00"};
  const bool supported[] = {true, true, true, true, false, true, true, true, true};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(table.find(i)->name, names[i]) << i;
    EXPECT_EQ(table.find(i)->format != nullptr, supported[i]) << i;
  }
  // Each id is parsed once: its styles share the result.
  EXPECT_EQ(table.find(6)->format, table.find(8)->format);
  EXPECT_EQ(table.find(9), nullptr);
}

TEST(ResolveStyleFormats, WorkbookCodesWinOverTheDatePattern) {
  const std::vector<uint32_t> ids = {14, 22};
  const std::map<uint32_t, std::string> custom = {{14, "yyyy"}, {22, "0.0"}};
  const FormatTable table = resolve_style_formats(ids, custom, "m/d/yyyy");
  EXPECT_EQ(table.find(0)->name, "yyyy");
  EXPECT_EQ(table.find(1)->name, "0.0");
}

TEST(AppendStyledNumber, MarksUnsupportedFormatsOnly) {
  const std::vector<uint32_t> ids = {0, 49, 14, 27};
  const FormatTable table = resolve_style_formats(ids, {}, "m\\/d\\/yyyy");
  struct Case {
    size_t style;
    double value;
    std::string text;
    bool formatted;
  };
  const Case cases[] = {
      {0, 1.0 / 3, "0.333333333", true},
      {1, 1.5, "1.5", true},     // @ formats text only: numbers in General form
      {2, 45000, "3/15/2023", true},
      {3, 2.5, "2.5", false},    // no code for the id
      {4, 2.5, "2.5", true},     // beyond the table: General, not marked
  };
  for (const auto& c : cases) {
    bool formatted = false;
    EXPECT_EQ(styled(table, c.style, c.value, &formatted), c.text) << c.style;
    EXPECT_EQ(formatted, c.formatted) << c.style;
  }
}

}  // namespace
}  // namespace lumacel
