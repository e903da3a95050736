#include "xls/store_fill.h"

#include <algorithm>
#include <string_view>

#include "store/row_height.h"
#include "xls/cell_values.h"

namespace lumacel::xls {
namespace {

// Stores one cell through the writer: texts, repeated ones too, and error
// texts without a code of their own through its one path for texts.
void push(const CellRange& range, const RangeCell& cell, uint16_t style, SheetWriter& writer) {
  switch (cell.kind()) {
    case ValueKind::Number:
      writer.push_cell(cell.row(), cell.col(), style, CellValue::number(cell.number()));
      return;
    case ValueKind::Bool:
      writer.push_cell(cell.row(), cell.col(), style, CellValue::boolean(cell.bool_value()));
      return;
    case ValueKind::String:
      writer.push_text(cell.row(), cell.col(), style, range.text(cell));
      return;
    case ValueKind::Error: {
      const std::string_view text = error_display_text(cell.error_code());
      if (auto code = error_code_from_text(text)) {
        writer.push_cell(cell.row(), cell.col(), style, CellValue::error(*code));
      } else {
        writer.push_text(cell.row(), cell.col(), style, text);
      }
      return;
    }
    case ValueKind::Empty:
      return;
  }
}

// What holds for the whole sheet, said before its rows: the default row
// height first, as the writer compares each row's height with it.
void push_sheet_layout(const SheetLayout& layout, SheetWriter& writer) {
  if (layout.default_row_twips && *layout.default_row_twips > 0) {
    writer.set_default_row_height(std::min(*layout.default_row_twips, MAX_ROW_TWIPS));
  }
  if (!layout.gridlines) writer.hide_gridlines();
  for (const ColumnFormat& c : layout.columns) {
    writer.add_column_info(c.first, c.last, c.hidden, true, static_cast<float>(c.width / 256.0));
    writer.add_column_style(c.first, c.last, c.xf);
  }
  for (const MergeRange& merge : layout.merges) writer.add_merge(merge);
}

void push_row_format(const RowFormat& format, SheetWriter& writer) {
  if (format.hidden) writer.push_hidden_row(format.row);
  if (format.xf != 0) writer.push_row_style(format.row, format.xf);
  if (format.twips > 0) writer.push_row_height(format.row, std::min(format.twips, MAX_ROW_TWIPS));
}

}  // namespace

FillEnd write_range(const CellRange& range, SheetWriter& writer,
                    const std::atomic<bool>& cancelled) {
  const SheetLayout& layout = range.layout();
  push_sheet_layout(layout, writer);
  // Row formats and formatted blanks go in row order among the cells' rows,
  // rows without cells (a tall empty row, a hidden one) included.
  const std::vector<RowFormat>& formats = layout.rows;
  const std::vector<BlankRun>& blanks = layout.blanks;
  size_t next_format = 0;
  size_t next_blank = 0;
  auto formats_through = [&](uint32_t last) {
    for (; next_format < formats.size() && formats[next_format].row <= last; ++next_format) {
      push_row_format(formats[next_format], writer);
    }
    for (; next_blank < blanks.size() && blanks[next_blank].row <= last; ++next_blank) {
      const BlankRun& run = blanks[next_blank];
      for (uint32_t c = run.first; c <= run.last; ++c) writer.push_blank(run.row, c, run.style);
    }
  };
  bool any = false;
  uint32_t row = 0;
  for (const RangeCell& cell : range.cells()) {
    if (!any || cell.row() != row) {
      if (any) {
        if (!writer.row_done(row)) return FillEnd::Stopped;
        if (cancelled.load(std::memory_order_relaxed)) return FillEnd::Cancelled;
      }
      formats_through(cell.row());
    }
    any = true;
    row = cell.row();
    if (cell.kind() == ValueKind::Empty) continue;
    push(range, cell, cell.xf(), writer);
  }
  formats_through(UINT32_MAX);
  if (any && !writer.row_done(row)) return FillEnd::Stopped;
  if (cancelled.load(std::memory_order_relaxed)) return FillEnd::Cancelled;
  return FillEnd::Complete;
}

}  // namespace lumacel::xls
