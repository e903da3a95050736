// How a cell format asks its cells to look: font, text colour, solid fill and
// alignment, with the workbook's colours already resolved to RGB. The grid
// draws cells by it; values are rendered through the number format apart.
#pragma once

#include <cstdint>
#include <optional>

namespace lumacel {

enum class HorizontalAlign : uint8_t {
  General,  // text left, numbers right, booleans and errors centred
  Left,
  Center,
  Right,
  Fill,
  Justify,
  CenterContinuous,
  Distributed,
};

enum class VerticalAlign : uint8_t { Bottom, Center, Top, Justify, Distributed };

// The line styles of a cell's border edges, as the workbook names them.
enum class BorderStyle : uint8_t {
  None,
  Thin,
  Medium,
  Dashed,
  Dotted,
  Thick,
  Double,
  Hair,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantDashDot,
};

// One edge of a cell's border: its line style and colour (absent for the
// automatic colour, the grid's own ink).
struct BorderEdge {
  BorderStyle style = BorderStyle::None;
  std::optional<uint32_t> color;
  friend bool operator==(const BorderEdge&, const BorderEdge&) = default;
};

struct CellLook {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  // Font size in points; 0 when it is the workbook's default size.
  float size = 0;
  // 0xRRGGBB; absent means the automatic colour (the grid's own ink or sheet).
  std::optional<uint32_t> color;
  std::optional<uint32_t> fill;
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrap = false;
  uint8_t indent = 0;
  BorderEdge left, right, top, bottom;
  // The diagonal lines: from the top-left corner down to the bottom-right,
  // and from the bottom-left up to the top-right; style None when absent.
  BorderEdge diagonal_down, diagonal_up;

  // True when a cell of this look is drawn exactly as an unformatted one.
  bool plain() const { return *this == CellLook{}; }

  friend bool operator==(const CellLook&, const CellLook&) = default;
};

}  // namespace lumacel
