// The cells of one worksheet as the legacy reader hands them out: a sparse
// range in row-major order (each (row, column) at most once), with the
// bounding box of the cells it holds. Every cell keeps the index of its XF
// record (its cell style), which names its number format.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xls/sheet_layout.h"

namespace lumacel::xls {

enum class ValueKind : uint8_t {
  Empty,
  Number,
  String,
  Bool,
  Error,  // error_code() is the error byte of the file (see cell_values.h)
};

class RangeCell {
 public:
  // A number as saved: a date is its serial in the workbook's own date
  // system, which the format table renders.
  static RangeCell number(uint16_t row, uint16_t col, uint16_t xf, double value) {
    return RangeCell(row, col, xf, ValueKind::Number, 0, std::bit_cast<uint64_t>(value));
  }
  static RangeCell boolean(uint16_t row, uint16_t col, uint16_t xf, bool value) {
    return RangeCell(row, col, xf, ValueKind::Bool, value ? 1 : 0, 0);
  }
  static RangeCell error(uint16_t row, uint16_t col, uint16_t xf, uint8_t code) {
    return RangeCell(row, col, xf, ValueKind::Error, code, 0);
  }
  // A string: an index into the workbook's shared strings, or (own) into
  // the range's own strings.
  static RangeCell string(uint16_t row, uint16_t col, uint16_t xf, uint32_t index, bool own) {
    return RangeCell(row, col, xf, ValueKind::String, own ? 1 : 0, index);
  }

  // Rows of every BIFF version fit 16 bits (65,536 rows at most), which
  // keeps a cell at 16 bytes with its XF index.
  uint32_t row() const { return row_; }
  uint16_t col() const { return col_; }
  uint16_t xf() const { return xf_; }
  ValueKind kind() const { return kind_; }
  double number() const { return std::bit_cast<double>(payload_); }
  bool bool_value() const { return code_ != 0; }
  uint8_t error_code() const { return code_; }
  uint32_t string_index() const { return static_cast<uint32_t>(payload_); }
  bool own_string() const { return code_ != 0; }

 private:
  RangeCell(uint16_t row, uint16_t col, uint16_t xf, ValueKind kind, uint8_t code,
            uint64_t payload)
      : row_(row), col_(col), xf_(xf), kind_(kind), code_(code), payload_(payload) {}

  uint16_t row_;
  uint16_t col_;
  uint16_t xf_;
  ValueKind kind_;
  uint8_t code_;
  uint64_t payload_;
};

static_assert(sizeof(RangeCell) == 16);

class CellRange {
 public:
  CellRange() = default;
  CellRange(std::shared_ptr<const std::vector<std::string>> shared_strings,
            std::vector<std::string> own_strings, std::vector<RangeCell> cells);

  bool empty() const { return cells_.empty(); }
  // Bounds of the cells held (all 0 when empty), inclusive.
  uint32_t first_row() const { return first_row_; }
  uint32_t first_col() const { return first_col_; }
  uint32_t last_row() const { return last_row_; }
  uint32_t last_col() const { return last_col_; }

  const std::vector<RangeCell>& cells() const { return cells_; }
  // The text of a String cell (empty for an index the strings lack).
  std::string_view text(const RangeCell& cell) const;
  // How many shared strings the workbook has (the bound of the indices of
  // String cells that are not own strings and have a text).
  size_t shared_string_count() const { return shared_strings_ ? shared_strings_->size() : 0; }

  // The sheet's row heights, column widths, merges and gridlines.
  const SheetLayout& layout() const { return layout_; }
  void set_layout(SheetLayout layout) { layout_ = std::move(layout); }

 private:
  std::shared_ptr<const std::vector<std::string>> shared_strings_;
  std::vector<std::string> own_strings_;
  std::vector<RangeCell> cells_;
  SheetLayout layout_;
  uint32_t first_row_ = 0, first_col_ = 0, last_row_ = 0, last_col_ = 0;
};

}  // namespace lumacel::xls
