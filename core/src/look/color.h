// The workbook's ways of naming a colour (an RGB value, an entry of the
// theme's colour scheme with a tint, an entry of the legacy indexed palette,
// or "automatic") and their resolution to 0xRRGGBB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace lumacel {

struct ColorRef {
  enum class Kind : uint8_t { None, Automatic, Rgb, Theme, Indexed };
  Kind kind = Kind::None;
  uint32_t value = 0;  // RGB for Rgb, the entry for Theme and Indexed
  double tint = 0;     // -1 darkest to 1 lightest; 0 keeps the colour
};

// The theme's scheme in the order cell formats number it: 0 light 1 (the
// window background), 1 dark 1 (the window text), 2 light 2, 3 dark 2,
// 4-9 accents 1-6, 10 hyperlink, 11 followed hyperlink. Entries the theme
// does not give are absent.
using ThemePalette = std::array<std::optional<uint32_t>, 12>;

// Office's default theme, used when a workbook has no theme part.
ThemePalette default_theme_palette();

// The indexed palette, entries 0 to 63. A workbook may replace entries with
// its own colours (a PALETTE record, <indexedColors>, the binary palette
// records); the rest keep the application's defaults.
using IndexedPalette = std::array<uint32_t, 64>;

// The application's default palette: 0-7 repeat the first eight of 8-63.
const IndexedPalette& default_indexed_palette();

// Lightens (tint > 0) or darkens (tint < 0) a colour in HLS space, keeping
// hue and saturation, as the spreadsheet application applies a tint.
uint32_t apply_tint(uint32_t rgb, double tint);

// An entry of the indexed palette: 0-63 the palette's colours; 64 (system
// text), 65 (system background) and anything beyond are absent.
std::optional<uint32_t> indexed_color(uint32_t index,
                                      const IndexedPalette& palette = default_indexed_palette());

// The colour a reference names, tint applied; absent for None, Automatic and
// references the palettes do not hold.
std::optional<uint32_t> resolve_color(const ColorRef& ref, const ThemePalette& theme,
                                      const IndexedPalette& palette = default_indexed_palette());

// A font's colour: as resolve_color, but the theme's untinted text colour is
// absent too, since it is the window text, which the grid draws in its own ink.
std::optional<uint32_t> resolve_text_color(
    const ColorRef& ref, const ThemePalette& theme,
    const IndexedPalette& palette = default_indexed_palette());

}  // namespace lumacel
