// The cells of one worksheet as the legacy reader hands them out: a sparse
// range in row-major order (each (row, column) at most once), with the
// bounding box of the cells it holds.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumacel::xls {

enum class ValueKind : uint8_t {
  Empty,
  Number,
  String,
  Bool,
  Error,     // code() is the error byte of the file (see error_values.h)
  DateTime,  // number() is a serial day count in the 1900 date system
};

class RangeCell {
 public:
  static RangeCell number(uint32_t row, uint16_t col, double value, bool is_date) {
    return RangeCell(row, col, is_date ? ValueKind::DateTime : ValueKind::Number, 0,
                     std::bit_cast<uint64_t>(value));
  }
  static RangeCell boolean(uint32_t row, uint16_t col, bool value) {
    return RangeCell(row, col, ValueKind::Bool, value ? 1 : 0, 0);
  }
  static RangeCell error(uint32_t row, uint16_t col, uint8_t code) {
    return RangeCell(row, col, ValueKind::Error, code, 0);
  }
  // A string: an index into the workbook's shared strings, or (own) into
  // the range's own strings.
  static RangeCell string(uint32_t row, uint16_t col, uint32_t index, bool own) {
    return RangeCell(row, col, ValueKind::String, own ? 1 : 0, index);
  }

  uint32_t row() const { return row_; }
  uint16_t col() const { return col_; }
  ValueKind kind() const { return kind_; }
  double number() const { return std::bit_cast<double>(payload_); }
  bool bool_value() const { return code_ != 0; }
  uint8_t error_code() const { return code_; }
  uint32_t string_index() const { return static_cast<uint32_t>(payload_); }
  bool own_string() const { return code_ != 0; }

 private:
  RangeCell(uint32_t row, uint16_t col, ValueKind kind, uint8_t code, uint64_t payload)
      : row_(row), col_(col), kind_(kind), code_(code), payload_(payload) {}

  uint32_t row_;
  uint16_t col_;
  ValueKind kind_;
  uint8_t code_;
  uint64_t payload_;
};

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

 private:
  std::shared_ptr<const std::vector<std::string>> shared_strings_;
  std::vector<std::string> own_strings_;
  std::vector<RangeCell> cells_;
  uint32_t first_row_ = 0, first_col_ = 0, last_row_ = 0, last_col_ = 0;
};

}  // namespace lumacel::xls
