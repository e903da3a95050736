// The looks of a binary style part: fonts, solid fills, borders and
// alignments per cell format, colours resolved as in the XML form.
#include "xlsb/cell_looks_bin.h"

#include <gtest/gtest.h>

#include <string>

#include "support/xlsb_writer.h"

namespace lumacel {
namespace {

namespace w = testing::xlsb;

// A colour record: kind (0 automatic, 1 indexed, 2 RGB, 3 theme) with the
// valid-RGB bit, entry, tint, red, green, blue, alpha.
std::string color(uint8_t kind, uint8_t entry, int16_t tint = 0, uint32_t rgb = 0) {
  return w::u8(static_cast<uint8_t>(kind << 1 | 1)) + w::u8(entry) +
         w::u16(static_cast<uint16_t>(tint)) + w::u8(static_cast<uint8_t>(rgb >> 16)) +
         w::u8(static_cast<uint8_t>(rgb >> 8)) + w::u8(static_cast<uint8_t>(rgb)) + w::u8(0xFF);
}

std::string font(uint16_t twips, uint16_t flags, uint16_t weight, uint8_t underline,
                 const std::string& colour) {
  return w::record(43, w::u16(twips) + w::u16(flags) + w::u16(weight) + w::u16(0) +
                           w::u8(underline) + w::u8(2) + w::u8(0) + w::u8(0) + colour +
                           w::u8(2) + w::u32(0));
}

std::string fill(uint32_t pattern, const std::string& fore) {
  return w::record(45, w::u32(pattern) + fore + color(1, 65) + std::string(52, '\0'));
}

std::string edge(uint8_t style, const std::string& colour) { return w::u8(style) + w::u8(0) + colour; }

// Flags (bit 0 diagonal down, bit 1 up), top, bottom, left, right, diagonal.
std::string border(const std::string& top, const std::string& bottom, const std::string& left,
                   const std::string& right, uint8_t flags = 0,
                   const std::string& diagonal = edge(0, color(0, 0))) {
  return w::record(46, w::u8(flags) + top + bottom + left + right + diagonal);
}

std::string xf(uint16_t font_id, uint16_t fill_id, uint16_t border_id, uint8_t indent,
               uint16_t align) {
  return w::record(47, w::u16(0) + w::u16(0) + w::u16(font_id) + w::u16(fill_id) +
                           w::u16(border_id) + w::u8(0) + w::u8(indent) + w::u16(align) +
                           w::u16(0));
}

std::vector<CellLook> looks_of(const std::string& part) {
  xml::MemorySource source(part);
  auto looks = read_cell_looks_bin(source, default_theme_palette());
  EXPECT_TRUE(looks.has_value());
  return looks ? *looks : std::vector<CellLook>{};
}

TEST(CellLooksBin, FontsFillsBordersAndAlignmentsPerCellFormat) {
  const std::string none = edge(0, color(0, 0));
  const std::string part =
      font(220, 0, 400, 0, color(3, 1)) +                       // the default: plain
      font(280, 0x02 | 0x08, 700, 1, color(2, 0, 0, 0xC00000)) +  // 14 pt, all on, red
      font(220, 0, 400, 0, color(3, 4, -8192)) +                // accent 1, darker 25%
      fill(0, color(1, 64)) + fill(17, color(1, 64)) +           // none, gray125
      fill(1, color(3, 8, 13106)) +                              // accent 5, lighter 40%
      fill(1, color(1, 13)) +                                    // indexed yellow
      border(none, none, none, none) +
      border(edge(1, color(0, 0)), edge(5, color(2, 0, 0, 0xFF0000)), edge(6, color(3, 4)),
             edge(99, color(0, 0)), 0, edge(2, color(0, 0))) +
      border(none, none, none, none, 0x01, edge(1, color(2, 0, 0, 0x00FF00))) +
      border(none, none, none, none, 0x03, edge(6, color(0, 0))) +
      w::record(47, w::u16(0xFFFF) + std::string(14, '\0')) +  // a cell style's format
      w::record(617, w::u32(5)) +
      xf(0, 0, 0, 0, 2 << 3) +
      xf(1, 2, 0, 0, 2 | (1 << 3) | 0x40) +
      xf(2, 3, 1, 2, 1 | (0 << 3)) +
      xf(9, 9, 9, 0, 7 | (4 << 3)) +
      xf(0, 0, 0, 0, 3 | (2 << 3)) +
      xf(0, 0, 2, 0, 2 << 3) + xf(0, 0, 3, 0, 2 << 3) +
      w::record(618, "") + xf(1, 1, 1, 1, 0);  // after the end: not read
  const auto looks = looks_of(part);
  ASSERT_EQ(looks.size(), 7u);
  EXPECT_TRUE(looks[0].plain());

  const CellLook& title = looks[1];
  EXPECT_TRUE(title.bold && title.italic && title.underline && title.strike);
  EXPECT_EQ(title.size, 14.0f);
  EXPECT_EQ(title.color, 0xC00000u);
  ASSERT_TRUE(title.fill.has_value());
  EXPECT_NEAR(static_cast<int>(*title.fill >> 16), 0x9D, 2) << "accent 5 lighter 40%: 9DC3E6";
  EXPECT_EQ(title.horizontal, HorizontalAlign::Center);
  EXPECT_EQ(title.vertical, VerticalAlign::Center);
  EXPECT_TRUE(title.wrap);

  const CellLook& boxed = looks[2];
  EXPECT_EQ(boxed.size, 0.0f) << "the default size";
  ASSERT_TRUE(boxed.color.has_value());
  EXPECT_NEAR(static_cast<int>(*boxed.color & 0xFF), 0x97, 3) << "accent 1 darker 25%";
  EXPECT_EQ(boxed.fill, 0xFFFF00u);
  EXPECT_EQ(boxed.top, (BorderEdge{BorderStyle::Thin, std::nullopt}));
  EXPECT_EQ(boxed.bottom, (BorderEdge{BorderStyle::Thick, 0xFF0000u}));
  EXPECT_EQ(boxed.left, (BorderEdge{BorderStyle::Double, 0x4472C4u}));
  EXPECT_EQ(boxed.right, BorderEdge{}) << "an unknown line style draws nothing";
  EXPECT_EQ(boxed.horizontal, HorizontalAlign::Left);
  EXPECT_EQ(boxed.vertical, VerticalAlign::Top);
  EXPECT_EQ(boxed.indent, 2);

  EXPECT_EQ(looks[3].horizontal, HorizontalAlign::Distributed);
  EXPECT_EQ(looks[3].vertical, VerticalAlign::Distributed);
  EXPECT_FALSE(looks[3].bold) << "a font past the fonts";
  EXPECT_FALSE(looks[3].fill.has_value());
  EXPECT_EQ(looks[4].horizontal, HorizontalAlign::Right);

  EXPECT_EQ(boxed.diagonal_down, BorderEdge{}) << "a diagonal style without a direction";
  EXPECT_EQ(looks[5].diagonal_down, (BorderEdge{BorderStyle::Thin, 0x00FF00u}));
  EXPECT_EQ(looks[5].diagonal_up, BorderEdge{});
  EXPECT_EQ(looks[6].diagonal_down, (BorderEdge{BorderStyle::Double, std::nullopt}));
  EXPECT_EQ(looks[6].diagonal_up, (BorderEdge{BorderStyle::Double, std::nullopt}));
}

TEST(CellLooksBin, TheWorkbookPaletteRecoloursIndexedColours) {
  const std::string none = edge(0, color(0, 0));
  auto entry = [](uint32_t rgb) {
    return w::record(475, w::u8(static_cast<uint8_t>(rgb >> 16)) +
                              w::u8(static_cast<uint8_t>(rgb >> 8)) +
                              w::u8(static_cast<uint8_t>(rgb)) + w::u8(0));
  };
  std::string palette;
  for (uint32_t i = 0; i < 10; ++i) palette += entry(0x000000);
  palette += entry(0xAA0000) + entry(0x00BB00) + w::record(475, "\x01");  // 10, 11, a short one
  const std::string part =
      font(220, 0, 400, 0, color(3, 1)) + font(220, 0, 400, 0, color(1, 10)) +
      fill(0, color(0, 0)) + fill(1, color(1, 11)) + fill(1, color(1, 13)) +
      border(edge(1, color(1, 10)), none, none, none) + w::record(617, "") +
      xf(1, 1, 0, 0, 0) + xf(0, 2, 0, 0, 0) + w::record(618, "") + w::record(473, "") +
      palette + w::record(474, "") + entry(0x123456);
  const auto looks = looks_of(part);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].color, 0xAA0000u);
  EXPECT_EQ(looks[0].fill, 0x00BB00u);
  EXPECT_EQ(looks[0].top.color, 0xAA0000u);
  EXPECT_EQ(looks[1].fill, 0xFFFF00u) << "entry 13 is past the palette given: the default";
}

TEST(CellLooksBin, ShortRecordsLeaveTheirPartsPlain) {
  const std::string part = w::record(43, "ab") + w::record(45, "x") + w::record(46, "") +
                           w::record(617, "") + w::record(47, "short") + xf(0, 0, 0, 0, 3);
  const auto looks = looks_of(part);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_TRUE(looks[0].plain());
  EXPECT_EQ(looks[1].horizontal, HorizontalAlign::Right);
  EXPECT_FALSE(looks[1].fill.has_value());
}

}  // namespace
}  // namespace lumacel
