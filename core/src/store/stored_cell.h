// What reading one cell out of the store yields.
#pragma once

#include <bit>
#include <cstdint>

#include "store/cell_value.h"

namespace lumacel {

struct StoredCell {
  static constexpr uint8_t NO_CELL = 255;

  uint8_t tag = NO_CELL;  // NO_CELL, else StoredKind + 1 (the CellTag number)
  uint8_t byte = 0;       // low byte of the value word: bool or error code
  uint32_t index = 0;     // low 32 bits of the value word: string index
  double number = 0;      // the value word as f64
  uint16_t style = 0;     // the workbook's cell-format index

  bool exists() const { return tag != NO_CELL; }
  CellTag cell_tag() const { return exists() ? static_cast<CellTag>(tag) : CellTag::Empty; }
  // The stored value again (Empty when there is no cell).
  CellValue value() const {
    if (!exists()) return CellValue::empty();
    return CellValue::from_stored(stored_kind_of(cell_tag()), std::bit_cast<uint64_t>(number));
  }
};

}  // namespace lumacel
