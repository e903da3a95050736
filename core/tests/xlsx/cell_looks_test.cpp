// The looks of a style part: fonts, solid fills and alignments per cell
// format, with theme colours from the theme part.
#include "xlsx/cell_looks.h"

#include <gtest/gtest.h>

#include <string>

namespace lumacel {
namespace {

std::vector<CellLook> looks_of(const std::string& xml, const ThemePalette& theme) {
  xml::MemorySource source(xml);
  auto looks = read_cell_looks_xml(source, theme);
  EXPECT_TRUE(looks.has_value());
  return looks ? *looks : std::vector<CellLook>{};
}

const std::string kStyles = R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
 <fonts count="4">
  <font><sz val="11"/><color theme="1"/><name val="Calibri"/></font>
  <font><b/><i/><sz val="14"/><color rgb="FFC00000"/><name val="Calibri"/></font>
  <font><b val="0"/><u/><strike/><sz val="11"/><color theme="4" tint="-0.249977111117893"/></font>
  <font><u val="none"/><sz val="11"/><color indexed="64"/></font>
 </fonts>
 <fills count="4">
  <fill><patternFill patternType="none"/></fill>
  <fill><patternFill patternType="gray125"/></fill>
  <fill><patternFill patternType="solid"><fgColor theme="4" tint="0.7999816888943144"/><bgColor indexed="64"/></patternFill></fill>
  <fill><patternFill patternType="solid"><fgColor indexed="21"/></patternFill></fill>
 </fills>
 <borders count="1"><border/></borders>
 <cellStyleXfs count="1"><xf numFmtId="0" fontId="1" fillId="2"/></cellStyleXfs>
 <cellXfs count="6">
  <xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
  <xf numFmtId="0" fontId="1" fillId="2" applyFont="1"><alignment horizontal="center" vertical="center" wrapText="1"/></xf>
  <xf numFmtId="0" fontId="2" fillId="3"><alignment horizontal="left" indent="2"/></xf>
  <xf numFmtId="0" fontId="3" fillId="1"/>
  <xf numFmtId="0" fontId="99" fillId="99"><alignment horizontal="sideways" vertical="top"/></xf>
  <xf numFmtId="0" fontId="0" fillId="0"><alignment horizontal="right"/></xf>
 </cellXfs>
 <cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
 <dxfs count="1"><dxf><font><b/></font><fill><patternFill patternType="solid"><fgColor rgb="FF00FF00"/></patternFill></fill></dxf></dxfs>
</styleSheet>)";

TEST(CellLooks, BorderEdgesWithTheirStylesAndColours) {
  const std::string styles = R"(<styleSheet>
 <fonts count="1"><font><sz val="11"/></font></fonts>
 <fills count="1"><fill><patternFill patternType="none"/></fill></fills>
 <borders count="4">
  <border><left/><right/><top/><bottom/><diagonal/></border>
  <border><left style="thin"><color indexed="64"/></left><right style="medium"><color rgb="FFFF0000"/></right>
   <top style="double"><color theme="4"/></top><bottom style="dashed"/><diagonal style="thick"/></border>
  <border><start style="dotted"/><end style="thick"><color auto="1"/></end><top style="bogus"/>
   <bottom style="hair"><color indexed="10"/></bottom></border>
  <border diagonalUp="1"><diagonal style="thin"><color rgb="FF00FF00"/></diagonal><left/><bottom style="mediumDashDot"/></border>
 </borders>
 <cellXfs count="5">
  <xf fontId="0" fillId="0" borderId="0"/>
  <xf fontId="0" fillId="0" borderId="1" applyBorder="1"/>
  <xf fontId="0" fillId="0" borderId="2"/>
  <xf fontId="0" fillId="0" borderId="3"/>
  <xf fontId="0" fillId="0" borderId="9"/>
 </cellXfs></styleSheet>)";
  const auto looks = looks_of(styles, default_theme_palette());
  ASSERT_EQ(looks.size(), 5u);
  EXPECT_TRUE(looks[0].plain()) << "edges without a style draw nothing";
  EXPECT_EQ(looks[1].left, (BorderEdge{BorderStyle::Thin, std::nullopt})) << "system text colour";
  EXPECT_EQ(looks[1].right, (BorderEdge{BorderStyle::Medium, 0xFF0000u}));
  EXPECT_EQ(looks[1].top, (BorderEdge{BorderStyle::Double, 0x4472C4u})) << "accent 1";
  EXPECT_EQ(looks[1].bottom, (BorderEdge{BorderStyle::Dashed, std::nullopt}));
  EXPECT_EQ(looks[2].left.style, BorderStyle::Dotted) << "start is the left edge";
  EXPECT_EQ(looks[2].right, (BorderEdge{BorderStyle::Thick, std::nullopt}));
  EXPECT_EQ(looks[2].top.style, BorderStyle::None) << "an unknown style draws nothing";
  EXPECT_EQ(looks[2].bottom, (BorderEdge{BorderStyle::Hair, 0xFF0000u})) << "indexed 10 is red";
  EXPECT_EQ(looks[3].left, BorderEdge{}) << "the diagonal's colour stays with it";
  EXPECT_EQ(looks[3].diagonal_up, (BorderEdge{BorderStyle::Thin, 0x00FF00u}));
  EXPECT_EQ(looks[3].diagonal_down, BorderEdge{}) << "only the direction the flags name";
  EXPECT_EQ(looks[1].diagonal_down, BorderEdge{}) << "a diagonal style without a direction";
  EXPECT_EQ(looks[1].diagonal_up, BorderEdge{});
  EXPECT_EQ(looks[3].bottom.style, BorderStyle::MediumDashDot);
  EXPECT_TRUE(looks[4].plain()) << "a border the part does not hold";
}

TEST(CellLooks, FontsFillsAndAlignmentsPerCellFormat) {
  const auto looks = looks_of(kStyles, default_theme_palette());
  ASSERT_EQ(looks.size(), 6u) << "one look per cell format, cell style formats not counted";
  EXPECT_TRUE(looks[0].plain()) << "the default font in theme text colour is plain";

  const CellLook& title = looks[1];
  EXPECT_TRUE(title.bold);
  EXPECT_TRUE(title.italic);
  EXPECT_FALSE(title.underline);
  EXPECT_EQ(title.size, 14.0f);
  EXPECT_EQ(title.color, 0xC00000u);
  ASSERT_TRUE(title.fill.has_value());
  EXPECT_NEAR(static_cast<int>(*title.fill >> 16), 0xD9, 1) << "accent 1, lighter 80%";
  EXPECT_EQ(title.horizontal, HorizontalAlign::Center);
  EXPECT_EQ(title.vertical, VerticalAlign::Center);
  EXPECT_TRUE(title.wrap);

  const CellLook& third = looks[2];
  EXPECT_FALSE(third.bold) << "b val=0 is off";
  EXPECT_TRUE(third.underline);
  EXPECT_TRUE(third.strike);
  EXPECT_EQ(third.size, 0.0f) << "the default size is not repeated";
  ASSERT_TRUE(third.color.has_value());
  EXPECT_NEAR(static_cast<int>(*third.color & 0xFF), 0x96, 1) << "accent 1, darker 25%";
  EXPECT_EQ(third.fill, 0x008080u) << "indexed 21 is teal";
  EXPECT_EQ(third.horizontal, HorizontalAlign::Left);
  EXPECT_EQ(third.indent, 2);

  EXPECT_TRUE(looks[3].plain()) << "u=none, system text colour and a pattern other than solid";
  EXPECT_FALSE(looks[4].plain());
  EXPECT_EQ(looks[4].horizontal, HorizontalAlign::General) << "an unknown alignment is general";
  EXPECT_EQ(looks[4].vertical, VerticalAlign::Top);
  EXPECT_FALSE(looks[4].fill.has_value()) << "a fill number past the fills is ignored";
  EXPECT_EQ(looks[5].horizontal, HorizontalAlign::Right);
}

TEST(CellLooks, ThemePartColoursReplaceTheDefaults) {
  const std::string theme_xml = R"(<?xml version="1.0"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Custom">
 <a:themeElements><a:clrScheme name="Custom">
  <a:dk1><a:sysClr val="windowText" lastClr="101010"/></a:dk1>
  <a:lt1><a:sysClr val="window" lastClr="FEFEFE"/></a:lt1>
  <a:dk2><a:srgbClr val="222222"/></a:dk2>
  <a:lt2><a:srgbClr val="EEEEEE"/></a:lt2>
  <a:accent1><a:srgbClr val="112233"/></a:accent1>
  <a:accent2><a:srgbClr val="nothex"/></a:accent2>
 </a:clrScheme>
 <a:fontScheme name="x"><a:majorFont><a:srgbClr val="999999"/></a:majorFont></a:fontScheme>
 </a:themeElements></a:theme>)";
  xml::MemorySource source(theme_xml);
  auto palette = read_theme_palette_xml(source);
  ASSERT_TRUE(palette.has_value());
  EXPECT_EQ((*palette)[0], 0xFEFEFEu) << "entry 0 is light 1";
  EXPECT_EQ((*palette)[1], 0x101010u) << "entry 1 is dark 1";
  EXPECT_EQ((*palette)[2], 0xEEEEEEu);
  EXPECT_EQ((*palette)[3], 0x222222u);
  EXPECT_EQ((*palette)[4], 0x112233u);
  EXPECT_EQ((*palette)[5], default_theme_palette()[5]) << "an unreadable entry keeps the default";
  EXPECT_EQ((*palette)[11], default_theme_palette()[11]);

  const auto looks = looks_of(
      R"(<styleSheet><fonts><font><sz val="10"/></font><font><color theme="4"/></font></fonts>
         <fills><fill/><fill/><fill><patternFill patternType="solid"><fgColor theme="0"/></patternFill></fill></fills>
         <cellXfs><xf fontId="1" fillId="2"/></cellXfs></styleSheet>)",
      *palette);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].color, 0x112233u);
  EXPECT_EQ(looks[0].fill, 0xFEFEFEu);
}

TEST(CellLooks, TheWorkbookPaletteRecoloursIndexedColours) {
  // The palette comes after the cell formats; fonts, fills and borders that
  // name its entries take the workbook's colours, others keep the defaults.
  const auto looks = looks_of(
      R"(<styleSheet><fonts><font><sz val="10"/></font><font><color indexed="10"/></font></fonts>
         <fills><fill/><fill/><fill><patternFill patternType="solid"><fgColor indexed="2"/></patternFill></fill>
          <fill><patternFill patternType="solid"><fgColor indexed="12"/></patternFill></fill></fills>
         <borders><border/><border><left style="thin"><color indexed="2"/></left></border></borders>
         <cellXfs><xf fontId="1" fillId="2" borderId="1"/><xf fontId="0" fillId="3"/></cellXfs>
         <dxfs count="0"/>
         <colors><indexedColors>
          <rgbColor rgb="FF000000"/><rgbColor rgb="FFFFFFFF"/><rgbColor rgb="FF010203"/>
          <rgbColor rgb="FFFF00"/><rgbColor rgb="FF0000FF"/><rgbColor rgb="bogus"/>
          <rgbColor rgb="FF00FFFF"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/>
          <rgbColor rgb="FFFFFFFF"/><rgbColor rgb="FFAA0000"/>
         </indexedColors><mruColors><color rgb="FF00FF00"/></mruColors></colors>
         </styleSheet>)",
      default_theme_palette());
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].color, 0xAA0000u) << "font colour from the workbook's entry 10";
  EXPECT_EQ(looks[0].fill, 0x010203u) << "fill from the workbook's entry 2";
  EXPECT_EQ(looks[0].left.color, 0x010203u);
  EXPECT_EQ(looks[1].fill, 0x0000FFu) << "entry 12, which the palette leaves, is the default blue";
}

TEST(CellLooks, AFaultPastTheCellFormatsCostsOnlyThePalette) {
  const auto looks = looks_of(
      R"(<styleSheet><fonts><font/></fonts><fills><fill/><fill/>
         <fill><patternFill patternType="solid"><fgColor indexed="2"/></patternFill></fill></fills>
         <cellXfs><xf fillId="2"/></cellXfs><colors><indexedColors></colors>)",
      default_theme_palette());
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].fill, 0xFF0000u);
}

TEST(CellLooks, BrokenMarkupIsAnError) {
  xml::MemorySource source("<styleSheet><cellXfs><xf></cellXfs>");
  EXPECT_FALSE(read_cell_looks_xml(source, default_theme_palette()).has_value());
}

}  // namespace
}  // namespace lumacel
