// A border as a style part gives it (line styles, colours as the part names
// them), and how a cell format takes it over. Shared by the style readers of
// both workbook forms that keep borders in a table of their own.
#pragma once

#include "look/cell_look.h"
#include "look/color.h"
#include "look/look_colors.h"

namespace lumacel {

struct BorderLook {
  BorderEdge left, right, top, bottom, diagonal;
  ColorRef left_color, right_color, top_color, bottom_color, diagonal_color;
  bool down = false;  // the diagonal runs from the top-left corner
  bool up = false;    // the diagonal runs from the bottom-left corner
};

// Gives look the border's edges and colors their colour references.
inline void apply_border(CellLook& look, LookColorRefs& colors, const BorderLook& border) {
  look.left = border.left;
  look.right = border.right;
  look.top = border.top;
  look.bottom = border.bottom;
  colors.left = border.left_color;
  colors.right = border.right_color;
  colors.top = border.top_color;
  colors.bottom = border.bottom_color;
  if (border.down) look.diagonal_down = border.diagonal;
  if (border.up) look.diagonal_up = border.diagonal;
  colors.diagonal = border.diagonal_color;
}

}  // namespace lumacel
