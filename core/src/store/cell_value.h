// The value of one cell as a reader hands it to the store, and the error
// codes every reader and the renderer share.
//
// A CellValue is a tag plus one 64-bit payload that is already the word the
// store keeps: the f64 bits of a number, a string index zero-extended, 0 or 1
// for a bool, the error code, 0 for Empty and NotCached. So storing a value
// is a copy, never a conversion.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumacel {

// One byte; the index into the fixed table of error texts.
enum class ErrorCode : uint8_t { Null, Div0, Value, Ref, Name, Num, NA, GettingData };

inline constexpr uint8_t ERROR_CODE_COUNT = 8;

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A",
// "#GETTING_DATA"; an empty text for a byte outside the table.
std::string_view error_text(ErrorCode code);

// The code whose text is exactly text (case-sensitive), if any.
std::optional<ErrorCode> error_code_from_text(std::string_view text);

// The tag of a CellValue. StoredCell::tag uses the same numbers.
enum class CellTag : uint8_t {
  Empty = 0,
  Number = 1,
  SharedString = 2,   // index into the workbook's shared-string table
  PooledString = 3,   // index into the sheet's own StringPool
  Bool = 4,
  Error = 5,
  NotCached = 6,      // a formula cell with no saved result
};

// The kind kept with each stored cell: the tag minus one (Empty is never
// stored).
enum class StoredKind : uint8_t {
  Number = 0,
  SharedString = 1,
  PooledString = 2,
  Bool = 3,
  Error = 4,
  NotCached = 5,
};

inline constexpr StoredKind stored_kind_of(CellTag tag) {
  return static_cast<StoredKind>(static_cast<uint8_t>(tag) - 1);
}
inline constexpr CellTag cell_tag_of(StoredKind kind) {
  return static_cast<CellTag>(static_cast<uint8_t>(kind) + 1);
}

class CellValue {
 public:
  constexpr CellValue() = default;  // Empty

  static constexpr CellValue empty() { return CellValue(); }
  static constexpr CellValue number(double value) {
    return CellValue(CellTag::Number, std::bit_cast<uint64_t>(value));
  }
  static constexpr CellValue shared_string(uint32_t index) {
    return CellValue(CellTag::SharedString, index);
  }
  static constexpr CellValue pooled_string(uint32_t index) {
    return CellValue(CellTag::PooledString, index);
  }
  static constexpr CellValue boolean(bool value) {
    return CellValue(CellTag::Bool, value ? 1 : 0);
  }
  static constexpr CellValue error(ErrorCode code) {
    return CellValue(CellTag::Error, static_cast<uint8_t>(code));
  }
  static constexpr CellValue not_cached() { return CellValue(CellTag::NotCached, 0); }

  // Rebuilds a value from a stored kind and its value word.
  static constexpr CellValue from_stored(StoredKind kind, uint64_t word) {
    return CellValue(cell_tag_of(kind), kind == StoredKind::NotCached ? 0 : word);
  }

  constexpr CellTag tag() const { return tag_; }
  constexpr bool is_empty() const { return tag_ == CellTag::Empty; }
  // The 64-bit word the store keeps for this value.
  constexpr uint64_t word() const { return word_; }

  // Payload readers; each is meaningful only for its own tag.
  constexpr double number_value() const { return std::bit_cast<double>(word_); }
  constexpr uint32_t string_index() const { return static_cast<uint32_t>(word_); }
  constexpr bool bool_value() const { return word_ != 0; }
  constexpr ErrorCode error_code() const { return static_cast<ErrorCode>(word_ & 0xFF); }

  // Same tag and same payload bits (so NaN equals the same NaN).
  friend constexpr bool operator==(const CellValue&, const CellValue&) = default;

 private:
  constexpr CellValue(CellTag tag, uint64_t word) : word_(word), tag_(tag) {}

  uint64_t word_ = 0;
  CellTag tag_ = CellTag::Empty;
};

}  // namespace lumacel
