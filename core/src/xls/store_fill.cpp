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
  uint32_t intern(const CellRange& range, const RangeCell& cell, SheetStore& store) {
    const uint32_t index = cell.string_index();
    if (cell.own_string() || index >= pooled_.size()) return store.intern(range.text(cell));
    if (pooled_[index] == kNotInterned) pooled_[index] = store.intern(range.text(cell));
    return pooled_[index];
  }

 private:
  std::vector<uint32_t> pooled_;
};

CellValue store_value(const CellRange& range, const RangeCell& cell, SheetStore& store,
                      SharedInterner& interner) {
  switch (cell.kind()) {
    case ValueKind::Number:
    case ValueKind::DateTime:
      return CellValue::number(cell.number());
    case ValueKind::Bool:
      return CellValue::boolean(cell.bool_value());
    case ValueKind::String:
      return CellValue::pooled_string(interner.intern(range, cell, store));
    case ValueKind::Error: {
      const std::string_view text = error_display_text(cell.error_code());
      if (auto code = error_code_from_text(text)) return CellValue::error(*code);
      return CellValue::pooled_string(store.intern(text));
    }
    case ValueKind::Empty:
      break;
  }
  return CellValue::empty();
}

}  // namespace

Result<void, std::string> append_range(const CellRange& range, SheetStore& store,
                                       std::atomic<uint32_t>& rows_seen) {
  SharedInterner interner(range.shared_string_count());
  for (const RangeCell& cell : range.cells()) {
    if (cell.kind() == ValueKind::Empty) continue;
    const uint16_t style = cell.kind() == ValueKind::DateTime ? kDateStyle : kGeneralStyle;
    LUMACEL_TRY(store.append_cell(cell.row(), cell.col(), style,
                                  store_value(range, cell, store, interner)));
    if (rows_seen.load(std::memory_order_relaxed) < store.rows()) {
      rows_seen.store(store.rows(), std::memory_order_relaxed);
    }
  }
  return {};
}

}  // namespace lumacel::xls
