#include "xls/store_fill.h"

#include "xls/cell_values.h"

#include <limits>
#include <vector>

namespace lumacel::xls {
namespace {

constexpr uint32_t kNotInterned = std::numeric_limits<uint32_t>::max();

// Interns each shared string once: the same workbook string in many cells
// costs one hash lookup, not one per cell.
class SharedInterner {
 public:
  explicit SharedInterner(size_t count) : pooled_(count, kNotInterned) {}
  uint32_t intern(const CellRange& range, const RangeCell& cell, SheetWriter& writer) {
    const uint32_t index = cell.string_index();
    if (cell.own_string() || index >= pooled_.size()) return writer.intern(range.text(cell));
    if (pooled_[index] == kNotInterned) pooled_[index] = writer.intern(range.text(cell));
    return pooled_[index];
  }

 private:
  std::vector<uint32_t> pooled_;
};

CellValue store_value(const CellRange& range, const RangeCell& cell, SheetWriter& writer,
                      SharedInterner& interner) {
  switch (cell.kind()) {
    case ValueKind::Number:
      return CellValue::number(cell.number());
    case ValueKind::Bool:
      return CellValue::boolean(cell.bool_value());
    case ValueKind::String:
      return CellValue::pooled_string(interner.intern(range, cell, writer));
    case ValueKind::Error: {
      const std::string_view text = error_display_text(cell.error_code());
      if (auto code = error_code_from_text(text)) return CellValue::error(*code);
      return CellValue::pooled_string(writer.intern(text));
    }
    case ValueKind::Empty:
      break;
  }
  return CellValue::empty();
}

}  // namespace

FillEnd write_range(const CellRange& range, SheetWriter& writer,
                    const std::atomic<bool>& cancelled) {
  SharedInterner interner(range.shared_string_count());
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
    writer.push_cell(cell.row(), cell.col(), cell.xf(),
                     store_value(range, cell, writer, interner));
  }
  if (any && !writer.row_done(row)) return FillEnd::Stopped;
  if (cancelled.load(std::memory_order_relaxed)) return FillEnd::Cancelled;
  return FillEnd::Complete;
}

}  // namespace lumacel::xls
