// Colour resolution: theme entries with tints, the indexed palette, RGB values.
#include "look/color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace lumacel {
namespace {

// The application rounds in its own integer HLS steps; a channel may differ by two.
void expect_near_rgb(uint32_t actual, uint32_t expected, const char* what) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    EXPECT_LE(std::abs(a - e), 2) << what << std::hex << ": got " << actual << ", want " << expected;
  }
}

TEST(Color, ThemeTintsGiveTheApplicationsShades) {
  const ThemePalette theme = default_theme_palette();
  struct Case {
    uint32_t entry;
    double tint;
    uint32_t expected;
    const char* what;
  };
  // The shades its colour picker offers for the default theme.
  const Case cases[] = {
      {4, 0.0, 0x4472C4, "accent 1"},
      {4, 0.7999816888943144, 0xD9E1F2, "accent 1, lighter 80%"},
      {4, 0.3999755851924192, 0x8EA9DB, "accent 1, lighter 40%"},
      {4, -0.249977111117893, 0x305496, "accent 1, darker 25%"},
      {0, -0.1499984740745262, 0xD9D9D9, "background 1, darker 15%"},
      {1, 0.499984740745262, 0x808080, "text 1, lighter 50%"},
      {9, 0.5999938962981048, 0xC6E0B4, "accent 6, lighter 60%"},
  };
  for (const Case& c : cases) {
    auto rgb = resolve_color({ColorRef::Kind::Theme, c.entry, c.tint}, theme);
    ASSERT_TRUE(rgb.has_value()) << c.what;
    expect_near_rgb(*rgb, c.expected, c.what);
  }
}

TEST(Color, IndexedRgbAndAbsentReferences) {
  const ThemePalette theme = default_theme_palette();
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 2, 0}, theme), 0xFF0000u);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 10, 0}, theme), 0xFF0000u);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 22, 0}, theme), 0xC0C0C0u);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 63, 0}, theme), 0x333333u);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 64, 0}, theme), std::nullopt)
      << "system text is the grid's own ink";
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 65, 0}, theme), std::nullopt);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Rgb, 0xFF123456, 0}, theme), 0x123456u);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Theme, 12, 0}, theme), std::nullopt);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Automatic, 0, 0}, theme), std::nullopt);
  EXPECT_EQ(resolve_color({}, theme), std::nullopt);
}

TEST(Color, AWorkbookPaletteReplacesOnlyTheEntriesItGives) {
  const ThemePalette theme = default_theme_palette();
  IndexedPalette palette = default_indexed_palette();
  palette[10] = 0x123456;  // the default's red
  palette[63] = 0xABCDEF;
  struct Case {
    uint32_t index;
    std::optional<uint32_t> expected;
    const char* what;
  };
  const Case cases[] = {
      {10, 0x123456, "an entry the workbook gives"},
      {63, 0xABCDEF, "the last entry"},
      {2, 0xFF0000, "an entry the workbook leaves keeps the default"},
      {12, 0x0000FF, "the default's blue"},
      {64, std::nullopt, "system text is past the palette"},
      {65, std::nullopt, "system background"},
      {0x7FFF, std::nullopt, "automatic, as the legacy fonts write it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, c.index, 0}, theme, palette), c.expected)
        << c.what;
  }
  // The tint applies to a workbook's entry as to a default one.
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 63, 1.0}, theme, palette), 0xFFFFFFu);
  EXPECT_EQ(resolve_color({ColorRef::Kind::Indexed, 10, 0}, theme), 0xFF0000u)
      << "without the workbook's palette, the default";
}

TEST(Color, TheUntintedThemeTextColourIsTheGridsInk) {
  const ThemePalette theme = default_theme_palette();
  const IndexedPalette& palette = default_indexed_palette();
  EXPECT_EQ(resolve_text_color({ColorRef::Kind::Theme, 1, 0}, theme, palette), std::nullopt);
  EXPECT_EQ(resolve_text_color({ColorRef::Kind::Theme, 1, 0.5}, theme, palette).has_value(), true);
  EXPECT_EQ(resolve_text_color({ColorRef::Kind::Indexed, 8, 0}, theme, palette), 0x000000u);
  EXPECT_EQ(resolve_text_color({ColorRef::Kind::Theme, 4, 0}, theme, palette), 0x4472C4u);
}

TEST(Color, TintsKeepHueAndStayInRange) {
  EXPECT_EQ(apply_tint(0x336699, 0), 0x336699u);
  EXPECT_EQ(apply_tint(0x336699, 1), 0xFFFFFFu);
  EXPECT_EQ(apply_tint(0x336699, -1), 0x000000u);
  EXPECT_EQ(apply_tint(0x336699, 5), 0xFFFFFFu) << "tints beyond 1 are clamped";
  // A grey stays grey.
  const uint32_t grey = apply_tint(0x808080, 0.5);
  EXPECT_EQ(grey >> 16, grey & 0xFF);
  EXPECT_EQ((grey >> 8) & 0xFF, grey & 0xFF);
}

}  // namespace
}  // namespace lumacel
