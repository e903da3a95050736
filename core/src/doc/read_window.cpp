// read_window: a rectangle of rendered cells in the window buffer layout.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "doc/document.h"
#include "doc/window_buffer.h"
#include "doc/window_entry.h"

namespace lumacel {

std::vector<uint8_t> Document::read_window(uint64_t sheet, uint32_t r0, uint32_t r1, uint32_t c0,
                                           uint32_t c1) const {
  std::vector<uint8_t> out;
  if (r1 <= r0 || c1 <= c0) return out;
  const uint64_t cells = static_cast<uint64_t>(r1 - r0) * (c1 - c0);
  reserve_window_buffer(out, 0, cells);

  auto state = sheet_state(sheet);
  if (!state) {
    // Every entry BLANK with an empty text: five zero bytes.
    out.resize(static_cast<size_t>(cells * kBlankEntryBytes), 0);
    return out;
  }
  auto store = state->read_store();
  const CellRenderer renderer = this->renderer();
  const std::shared_ptr<const LookTable> looks = this->looks();
  std::string text;
  RenderMarks marks;
  // A cell without a record shows its formatted blank's style, else its
  // row's, else its column's (looked up once per window).
  const StyledBlanks& blanks = store->blanks();
  std::vector<uint16_t> column_styles;
  if (looks && blanks.has_line_styles()) {
    for (uint32_t c = c0; c < std::min(c1, MAX_SHEET_COLS); ++c) {
      column_styles.push_back(blanks.column_style(c));
    }
  }
  for (uint32_t r = r0; r < r1; ++r) {
    const std::span<const BlankRun> runs = looks ? blanks.row(r) : std::span<const BlankRun>();
    const std::optional<uint16_t> row_style =
        looks && blanks.has_line_styles() ? blanks.row_style(r) : std::nullopt;
    size_t next_run = 0;
    for (uint32_t c = c0; c < c1; ++c) {
      text.clear();
      const StoredCell cell = store->get_cell(r, c);
      const CellKind kind = renderer.render(cell, store->strings(), text, &marks);
      std::optional<uint16_t> style;
      if (cell.exists()) {
        if (looks && looks->styled(cell.style)) style = cell.style;
      } else if (looks) {
        uint16_t blank_style = 0;
        while (next_run < runs.size() && runs[next_run].last < c) ++next_run;
        if (next_run < runs.size() && runs[next_run].first <= c) {
          blank_style = runs[next_run].style;
        } else if (row_style) {
          blank_style = *row_style;
        } else if (c - c0 < column_styles.size()) {
          blank_style = column_styles[c - c0];
        }
        if (looks->styled(blank_style)) style = blank_style;
      }
      append_window_entry(out, kind, text, marks, style);
    }
  }
  return out;
}

}  // namespace lumacel
