#include "xls/store_fill.h"

#include "xls/cell_values.h"

#include <string_view>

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

}  // namespace

FillEnd write_range(const CellRange& range, SheetWriter& writer,
                    const std::atomic<bool>& cancelled) {
  bool any = false;
  uint32_t row = 0;
  for (const RangeCell& cell : range.cells()) {
    if (any && cell.row() != row) {
      if (!writer.row_done(row)) return FillEnd::Stopped;
      if (cancelled.load(std::memory_order_relaxed)) return FillEnd::Cancelled;
    }
    any = true;
    row = cell.row();
    if (cell.kind() == ValueKind::Empty) continue;
    push(range, cell, cell.xf(), writer);
  }
  if (any && !writer.row_done(row)) return FillEnd::Stopped;
  if (cancelled.load(std::memory_order_relaxed)) return FillEnd::Cancelled;
  return FillEnd::Complete;
}

}  // namespace lumacel::xls
