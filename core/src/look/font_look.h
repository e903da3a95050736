// A workbook font as the cell looks use it, whichever form the styles came in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "look/cell_look.h"

namespace lumacel {

struct FontLook {
  bool bold = false, italic = false, underline = false, strike = false;
  float size = 0;
  std::optional<uint32_t> color;
};

// Gives look the font f. Sizes are told relative to the workbook's default
// font, the first of fonts: a look keeps size 0 at the default size.
inline void apply_font(CellLook& look, const FontLook& f, std::span<const FontLook> fonts) {
  look.bold = f.bold;
  look.italic = f.italic;
  look.underline = f.underline;
  look.strike = f.strike;
  look.color = f.color;
  if (!fonts.empty() && f.size != fonts.front().size) look.size = f.size;
}

}  // namespace lumacel
