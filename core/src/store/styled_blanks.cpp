/*
 * Answers the per-row and per-column lookups over the lists that add() and add_row_styles() keep
 * in ascending row order, which both binary searches rely on.
 */
#include "store/styled_blanks.h"

#include <algorithm>

namespace lumacel {

std::span<const BlankRun> StyledBlanks::row(uint32_t row) const {
  const auto first = std::lower_bound(runs_.begin(), runs_.end(), row,
                                      [](const BlankRun& run, uint32_t r) { return run.row < r; });
  auto last = first;
  while (last != runs_.end() && last->row == row) ++last;
  return {first, last};
}

std::optional<uint16_t> StyledBlanks::row_style(uint32_t row) const {
  const auto it = std::lower_bound(row_styles_.begin(), row_styles_.end(), row,
                                   [](const RowStyle& r, uint32_t wanted) { return r.row < wanted; });
  if (it == row_styles_.end() || it->row != row) return std::nullopt;
  return it->style;
}

uint16_t StyledBlanks::column_style(uint32_t col) const {
  // Searched from the newest entry back: after ranges 2-5 and 4-8 are added, column 4 takes the
  // style of 4-8.
  for (auto it = column_styles_.rbegin(); it != column_styles_.rend(); ++it) {
    if (col >= it->first && col <= it->last) return it->style;
  }
  return 0;
}

}  // namespace lumacel
