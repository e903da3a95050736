// The colours of one cell look as a style part names them. Every form of
// style part gives the workbook's palette after its cell formats, so the
// readers keep these references and resolve them once the palette is known.
#pragma once

#include <utility>
#include <vector>

#include "look/cell_look.h"
#include "look/color.h"

namespace lumacel {

struct LookColorRefs {
  ColorRef text, fill;
  ColorRef left, right, top, bottom;  // of the edges that have a line
  ColorRef diagonal;                  // of both diagonals
};

// Sets look's text, fill and edge colours from refs. The text colour follows
// resolve_text_color; an edge without a line keeps no colour.
inline void resolve_look_colors(CellLook& look, const LookColorRefs& refs,
                                const ThemePalette& theme, const IndexedPalette& palette) {
  look.color = resolve_text_color(refs.text, theme, palette);
  look.fill = resolve_color(refs.fill, theme, palette);
  const std::pair<BorderEdge*, const ColorRef*> edges[] = {
      {&look.left, &refs.left}, {&look.right, &refs.right},
      {&look.top, &refs.top},   {&look.bottom, &refs.bottom},
      {&look.diagonal_down, &refs.diagonal}, {&look.diagonal_up, &refs.diagonal}};
  for (const auto& [edge, ref] : edges) {
    edge->color = edge->style == BorderStyle::None ? std::nullopt
                                                   : resolve_color(*ref, theme, palette);
  }
}

// The looks of a style part with their colours resolved: looks[i] takes
// its colours from refs[i].
inline std::vector<CellLook> resolve_looks(std::vector<CellLook> looks,
                                           const std::vector<LookColorRefs>& refs,
                                           const ThemePalette& theme,
                                           const IndexedPalette& palette) {
  for (size_t i = 0; i < looks.size() && i < refs.size(); ++i) {
    resolve_look_colors(looks[i], refs[i], theme, palette);
  }
  return looks;
}

}  // namespace lumacel
