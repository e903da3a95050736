// One cell on its way from a reader to the store: 24 bytes, the value already
// in the form the store keeps. The writer collects these without a lock and
// the store appends a whole batch of them under one.
#pragma once

#include <cstdint>

#include "store/cell_value.h"

namespace lumacel {

struct PendingCell {
  uint32_t row = 0;
  uint32_t col = 0;
  uint64_t word = 0;  // CellValue::word()
  uint16_t style = 0;
  CellTag tag = CellTag::Empty;
};

static_assert(sizeof(PendingCell) == 24);

}  // namespace lumacel
