// The looks of a legacy workbook's XFs: fonts (with the gap at index 4),
// alignment, solid fills and borders in the Excel 97 and Excel 95 layouts,
// and indexed colours from the workbook's PALETTE.
#include "xls/cell_looks.h"

#include <gtest/gtest.h>

#include <string>

#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kPalette = 0x0092;

std::string u8(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// Height, flags (italic 0x02, strike-through 0x08), colour, weight, script,
// underline, family, character set, a spare byte, then a name of 5 Latin-1
// characters.
std::string font_record(uint16_t twips, uint16_t flags, uint16_t color, uint16_t weight,
                        uint8_t underline, bool biff8 = true) {
  const std::string name = biff8 ? u8(5) + u8(0) + "Arial" : u8(5) + "Arial";
  return biff_record(kFont, le16(twips) + le16(flags) + le16(color) + le16(weight) + le16(0) +
                                u8(underline) + u8(0) + u8(0) + u8(0) + name);
}

// An Excel 97 XF: font, format, type, alignment byte, rotation, indent byte,
// used-attribute byte, border lines (styles and left/right colours), more
// (top/bottom colours, pattern) and the fill colours.
std::string xf8(uint16_t font, uint8_t alignment, uint8_t indent, uint32_t lines, uint32_t more,
                uint16_t fill_colors) {
  return biff_record(kXf, le16(font) + le16(0) + le16(0) + u8(alignment) + u8(0) + u8(indent) +
                              u8(0) + le32(lines) + le32(more) + le16(fill_colors));
}

// An Excel 95 XF: font, format, type, alignment, orientation, the fill and
// bottom line, then the other lines.
std::string xf5(uint16_t font, uint8_t alignment, uint32_t area, uint32_t lines) {
  return biff_record(kXf, le16(font) + le16(0) + le16(0) + u8(alignment) + u8(0) + le32(area) +
                              le32(lines));
}

std::string palette(const std::vector<uint32_t>& colors) {
  std::string data = le16(static_cast<uint16_t>(colors.size()));
  for (uint32_t rgb : colors) {
    data += u8(static_cast<uint8_t>(rgb >> 16)) + u8(static_cast<uint8_t>(rgb >> 8)) +
            u8(static_cast<uint8_t>(rgb)) + u8(0);
  }
  return biff_record(kPalette, data);
}

std::vector<CellLook> looks_of(const std::string& globals, uint16_t version = 0x0600) {
  const auto workbook = open_stream(workbook_stream(globals, {BiffSheet{"S", ""}}, version));
  return workbook.cell_looks();
}

// Five FONT records: indices 0-3 and 5.
std::string five_fonts(bool biff8 = true) {
  return font_record(200, 0, 0x7FFF, 400, 0, biff8) +      // 0: the default
         font_record(200, 0x02, 0x7FFF, 400, 0, biff8) +   // 1: italic
         font_record(200, 0, 10, 700, 0, biff8) +          // 2: bold, palette red
         font_record(280, 0x08, 0x7FFF, 400, 1, biff8) +   // 3: 14 pt, struck, underlined
         font_record(200, 0, 12, 700, 0, biff8);           // 5: bold, palette blue
}

TEST(XlsCellLooks, FontsAlignmentFillsAndBordersOfExcel97) {
  const std::string globals =
      five_fonts() +
      xf8(0, 0x20, 0, 0, 0, 0x2040) +                        // plain (bottom aligned)
      xf8(2, 0x1A, 0, 0, 1u << 26, 10 | (65 << 7)) +        // centre, centre, wrap; solid red
      xf8(5, 0x03, 3,                                        // right, top, indent 3
          0x1 | (0x2 << 4) | (0x6 << 8) | (0x3 << 12) | (10u << 16) | (64u << 23),
          12u | (8u << 7), 0) +
      xf8(4, 0x20, 0, 0, 2u << 26, 10) +                    // the font gap; a pattern, not solid
      xf8(3, 0x27, 0, 0xD | (14u << 4), 0, 0) +             // distributed; bad line styles
      xf8(99, 0x20, 0, 0, 0, 0) +                            // a font past the fonts
      palette({0x000000, 0xFFFFFF, 0xAA0000});               // entries 8, 9, 10
  const auto looks = looks_of(globals);
  ASSERT_EQ(looks.size(), 6u);
  EXPECT_TRUE(looks[0].plain());

  EXPECT_TRUE(looks[1].bold);
  EXPECT_EQ(looks[1].color, 0xAA0000u) << "entry 10 as the workbook's palette gives it";
  EXPECT_EQ(looks[1].fill, 0xAA0000u);
  EXPECT_EQ(looks[1].horizontal, HorizontalAlign::Center);
  EXPECT_EQ(looks[1].vertical, VerticalAlign::Center);
  EXPECT_TRUE(looks[1].wrap);

  EXPECT_TRUE(looks[2].bold) << "font index 5 is the fifth record";
  EXPECT_EQ(looks[2].color, 0x0000FFu) << "entry 12, which the palette leaves: the default";
  EXPECT_EQ(looks[2].horizontal, HorizontalAlign::Right);
  EXPECT_EQ(looks[2].vertical, VerticalAlign::Top);
  EXPECT_EQ(looks[2].indent, 3);
  EXPECT_EQ(looks[2].left, (BorderEdge{BorderStyle::Thin, 0xAA0000u}));
  EXPECT_EQ(looks[2].right, (BorderEdge{BorderStyle::Medium, std::nullopt}))
      << "colour 64 is the automatic one";
  EXPECT_EQ(looks[2].top, (BorderEdge{BorderStyle::Double, 0x0000FFu}));
  EXPECT_EQ(looks[2].bottom, (BorderEdge{BorderStyle::Dashed, 0x000000u}));
  EXPECT_FALSE(looks[2].fill.has_value());

  EXPECT_FALSE(looks[3].bold) << "index 4 names no font";
  EXPECT_FALSE(looks[3].fill.has_value()) << "only solid fills are drawn";

  EXPECT_EQ(looks[4].horizontal, HorizontalAlign::Distributed);
  EXPECT_EQ(looks[4].left.style, BorderStyle::SlantDashDot);
  EXPECT_EQ(looks[4].right.style, BorderStyle::None) << "a line style past the known ones";

  EXPECT_TRUE(looks[5].plain());

  // Diagonals: down (bit 30), up (bit 31), both, in the diagonal's style and colour.
  const std::string diagonals =
      five_fonts() + xf8(0, 0x20, 0, 1u << 30, 10u << 14 | 2u << 21, 0) +
      xf8(0, 0x20, 0, 1u << 31, 64u << 14 | 1u << 21, 0) +
      xf8(0, 0x20, 0, 3u << 30, 12u << 14 | 6u << 21, 0) + xf8(0, 0x20, 0, 0, 1u << 21, 0);
  const auto d = looks_of(diagonals);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].diagonal_down, (BorderEdge{BorderStyle::Medium, 0xFF0000u}));
  EXPECT_EQ(d[0].diagonal_up.style, BorderStyle::None);
  EXPECT_EQ(d[1].diagonal_up, (BorderEdge{BorderStyle::Thin, std::nullopt}));
  EXPECT_EQ(d[1].diagonal_down.style, BorderStyle::None);
  EXPECT_EQ(d[2].diagonal_down, (BorderEdge{BorderStyle::Double, 0x0000FFu}));
  EXPECT_EQ(d[2].diagonal_up, (BorderEdge{BorderStyle::Double, 0x0000FFu}));
  EXPECT_TRUE(d[3].plain()) << "a diagonal style without a direction draws nothing";
}

TEST(XlsCellLooks, FontSizesAndFlagsAgainstTheDefaultFont) {
  const std::string globals = five_fonts() + xf8(0, 0x20, 0, 0, 0, 0) + xf8(1, 0x20, 0, 0, 0, 0) +
                              xf8(3, 0x20, 0, 0, 0, 0);
  const auto looks = looks_of(globals);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0].size, 0) << "the default font's size is the default";
  EXPECT_TRUE(looks[1].italic);
  EXPECT_FALSE(looks[1].bold);
  EXPECT_EQ(looks[2].size, 14.0f);
  EXPECT_TRUE(looks[2].strike);
  EXPECT_TRUE(looks[2].underline);
  EXPECT_FALSE(looks[2].color.has_value()) << "0x7FFF is the automatic colour";

  // Black text is the grid's ink, also where the workbook names it; a
  // palette that makes entry 8 another colour keeps that colour.
  const std::string black = font_record(200, 0, 0x7FFF, 400, 0) + font_record(200, 0, 8, 400, 0) +
                            xf8(1, 0x20, 0, 0, 0, 0);
  EXPECT_TRUE(looks_of(black)[0].plain());
  EXPECT_EQ(looks_of(black + palette({0x102030}))[0].color, 0x102030u);
}

TEST(XlsCellLooks, Excel95XfLayout) {
  const uint32_t area = 10 | (9u << 7) | (1u << 16) | (5u << 22) | (12u << 25);  // solid red, thick bottom
  const uint32_t lines = 1 | (7u << 3) | (6u << 6) | (8u << 9) | (10u << 16) | (64u << 23);
  const std::string globals = five_fonts(false) + xf5(5, 0x19, area, lines) +
                              xf5(0, 0x20, 2u << 16, 0) + palette({0, 0, 0x00AA00});
  const auto looks = looks_of(globals, 0x0500);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_TRUE(looks[0].bold);
  EXPECT_EQ(looks[0].horizontal, HorizontalAlign::Left);
  EXPECT_EQ(looks[0].vertical, VerticalAlign::Center);
  EXPECT_TRUE(looks[0].wrap);
  EXPECT_EQ(looks[0].fill, 0x00AA00u);
  EXPECT_EQ(looks[0].bottom, (BorderEdge{BorderStyle::Thick, 0x0000FFu}));
  EXPECT_EQ(looks[0].top, (BorderEdge{BorderStyle::Thin, 0x000000u}));
  EXPECT_EQ(looks[0].left, (BorderEdge{BorderStyle::Hair, 0x00AA00u}));
  EXPECT_EQ(looks[0].right, (BorderEdge{BorderStyle::Double, std::nullopt}));
  EXPECT_EQ(looks[0].indent, 0) << "Excel 95 has no indent";
  EXPECT_FALSE(looks[1].fill.has_value());
}

TEST(XlsCellLooks, ShortRecordsAndPalettesStayInBounds) {
  // A FONT and XFs cut short, a PALETTE claiming more colours than it holds
  // and more than the palette has room for.
  std::string big = le16(200);
  for (int i = 0; i < 60; ++i) big += le32(0x00112233);
  const std::string globals = biff_record(kFont, le16(300)) + biff_record(kXf, le16(0)) +
                              biff_record(kXf, "") + biff_record(kPalette, le16(56) + le32(0x000044)) +
                              biff_record(kPalette, big) + biff_record(kPalette, "");
  const auto looks = looks_of(globals);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].size, 0);
  EXPECT_EQ(looks[0].horizontal, HorizontalAlign::General);
  EXPECT_EQ(looks[0].vertical, VerticalAlign::Top) << "an XF cut short reads as zeros";

  IndexedPalette palette = default_indexed_palette();
  const std::string data = le16(3) + le32(0x00CCBBAA);
  const std::vector<uint8_t> bytes(data.begin(), data.end());
  xls::read_palette(bytes, palette);
  EXPECT_EQ(palette[8], 0xAABBCCu);
  EXPECT_EQ(palette[9], default_indexed_palette()[9]) << "past the record's data";
}

}  // namespace
}  // namespace lumacel::testing
