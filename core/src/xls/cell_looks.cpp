#include "xls/cell_looks.h"

#include <algorithm>

#include "look/look_colors.h"
#include "util/little_endian.h"

namespace lumacel::xls {
namespace {

// The index colours of the legacy formats use for "automatic".
constexpr uint16_t kAutomaticColor = 0x7FFF;

ColorRef indexed(uint32_t index) {
  if (index == kAutomaticColor) return {ColorRef::Kind::Automatic, 0, 0};
  return {ColorRef::Kind::Indexed, index, 0};
}

HorizontalAlign horizontal_of(uint8_t alignment) {
  static constexpr HorizontalAlign kHorizontal[] = {
      HorizontalAlign::General, HorizontalAlign::Left,    HorizontalAlign::Center,
      HorizontalAlign::Right,   HorizontalAlign::Fill,    HorizontalAlign::Justify,
      HorizontalAlign::CenterContinuous, HorizontalAlign::Distributed};
  return kHorizontal[alignment & 0x07];
}

// Top first, as the XF counts them.
VerticalAlign vertical_of(uint8_t alignment) {
  switch ((alignment >> 4) & 0x07) {
    case 0: return VerticalAlign::Top;
    case 1: return VerticalAlign::Center;
    case 3: return VerticalAlign::Justify;
    case 4: return VerticalAlign::Distributed;
    default: return VerticalAlign::Bottom;
  }
}

// The XF's line styles count as BorderStyle does; the colour only matters
// for an edge with a line.
void set_edge(BorderEdge& edge, ColorRef& color, uint32_t style, uint32_t color_index) {
  if (style == 0 || style > static_cast<uint32_t>(BorderStyle::SlantDashDot)) return;
  edge.style = static_cast<BorderStyle>(style);
  color = indexed(color_index);
}

// The cell-format part of an XF: alignment at byte 6 in both versions, then
// Excel 97's indent, borders and fill, or Excel 95's fill and borders.
void read_xf(const XfBytes& x, bool biff8, CellLook& look, LookColorRefs& colors) {
  const uint8_t alignment = x[6];
  look.horizontal = horizontal_of(alignment);
  look.vertical = vertical_of(alignment);
  look.wrap = (alignment & 0x08) != 0;
  uint32_t pattern = 0, fore = 0;
  if (biff8) {
    look.indent = x[8] & 0x0F;
    const uint32_t lines = load_u32(x, 10);
    const uint32_t more = load_u32(x, 14);
    set_edge(look.left, colors.left, lines & 0x0F, (lines >> 16) & 0x7F);
    set_edge(look.right, colors.right, (lines >> 4) & 0x0F, (lines >> 23) & 0x7F);
    set_edge(look.top, colors.top, (lines >> 8) & 0x0F, more & 0x7F);
    set_edge(look.bottom, colors.bottom, (lines >> 12) & 0x0F, (more >> 7) & 0x7F);
    // Diagonals: bit 30 one from the top-left corner down, bit 31 one from
    // the bottom-left corner up, both in one line style and colour.
    BorderEdge diagonal;
    set_edge(diagonal, colors.diagonal, (more >> 21) & 0x0F, (more >> 14) & 0x7F);
    if ((lines & (1u << 30)) != 0) look.diagonal_down = diagonal;
    if ((lines & (1u << 31)) != 0) look.diagonal_up = diagonal;
    pattern = (more >> 26) & 0x3F;
    fore = load_u16(x, 18) & 0x7F;
  } else {
    const uint32_t area = load_u32(x, 8);
    const uint32_t lines = load_u32(x, 12);
    fore = area & 0x7F;
    pattern = (area >> 16) & 0x3F;
    set_edge(look.bottom, colors.bottom, (area >> 22) & 0x07, (area >> 25) & 0x7F);
    set_edge(look.top, colors.top, lines & 0x07, (lines >> 9) & 0x7F);
    set_edge(look.left, colors.left, (lines >> 3) & 0x07, (lines >> 16) & 0x7F);
    set_edge(look.right, colors.right, (lines >> 6) & 0x07, (lines >> 23) & 0x7F);
  }
  // Pattern 1 is a solid fill in the foreground colour; other patterns are
  // not drawn.
  if (pattern == 1) colors.fill = indexed(fore);
}

}  // namespace

FontRecord read_font_record(std::span<const uint8_t> data) {
  FontRecord font;
  // Height in twips, flags (italic 0x02, strike-through 0x08), colour,
  // weight, script, underline kind, then family, character set and name.
  if (data.size() < 11) return font;
  const uint16_t twips = load_u16(data, 0);
  if (twips > 0) font.look.size = static_cast<float>(twips / 20.0);
  const uint16_t flags = load_u16(data, 2);
  font.look.italic = (flags & 0x02) != 0;
  font.look.strike = (flags & 0x08) != 0;
  font.color = load_u16(data, 4);
  font.look.bold = load_u16(data, 6) >= 600;
  font.look.underline = data[10] != 0;
  return font;
}

XfBytes xf_bytes(std::span<const uint8_t> data) {
  XfBytes bytes{};
  std::copy_n(data.begin(), std::min(data.size(), bytes.size()), bytes.begin());
  return bytes;
}

void read_palette(std::span<const uint8_t> data, IndexedPalette& palette) {
  if (data.size() < 2) return;
  const size_t count = load_u16(data, 0);
  for (size_t i = 0; i < count && 8 + i < palette.size(); ++i) {
    const size_t at = 2 + i * 4;
    if (data.size() < at + 3) break;
    palette[8 + i] = (uint32_t{data[at]} << 16) | (uint32_t{data[at + 1]} << 8) | data[at + 2];
  }
}

std::vector<CellLook> build_cell_looks(std::span<const FontRecord> fonts,
                                       std::span<const XfBytes> xfs, bool biff8,
                                       const IndexedPalette& palette) {
  std::vector<FontLook> font_looks;
  font_looks.reserve(fonts.size());
  for (const FontRecord& font : fonts) font_looks.push_back(font.look);
  const ThemePalette theme = default_theme_palette();  // the legacy formats have no theme

  std::vector<CellLook> looks;
  looks.reserve(xfs.size());
  for (const XfBytes& x : xfs) {
    CellLook look;
    LookColorRefs colors;
    const uint16_t index = load_u16(x, 0);
    if (index != 4) {
      const size_t at = index < 4 ? index : size_t{index} - 1;
      if (at < fonts.size()) {
        apply_font(look, font_looks[at], font_looks);
        colors.text = indexed(fonts[at].color);
      }
    }
    read_xf(x, biff8, look, colors);
    resolve_look_colors(look, colors, theme, palette);
    // The application saves the text colour of newer workbooks' default
    // font as palette black; black text is what the grid's ink shows, in
    // either theme, so it leaves the look plain.
    if (look.color == 0x000000u) look.color.reset();
    looks.push_back(look);
  }
  return looks;
}

}  // namespace lumacel::xls
