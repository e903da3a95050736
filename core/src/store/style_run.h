// A run of stored cells that share one style and one kind, packed in 8 bytes:
// bits 0-31 the index (within its chunk) of the run's first cell, bits 32-47
// the style index, bits 48-55 the StoredKind, bits 56-63 zero. A run covers
// its cells up to the next run's start, so a column of one style costs one
// entry per block instead of a byte per cell.
#pragma once

#include <cstdint>

#include "store/cell_value.h"

namespace lumacel {

class StyleRun {
 public:
  constexpr StyleRun() = default;
  constexpr StyleRun(uint32_t start, uint16_t style, StoredKind kind)
      : bits_(uint64_t{start} | (uint64_t{style} << 32) |
              (uint64_t{static_cast<uint8_t>(kind)} << 48)) {}

  constexpr uint32_t start() const { return static_cast<uint32_t>(bits_); }
  constexpr uint16_t style() const { return static_cast<uint16_t>(bits_ >> 32); }
  constexpr StoredKind kind() const { return static_cast<StoredKind>((bits_ >> 48) & 0xFF); }
  constexpr uint64_t bits() const { return bits_; }

  // True when a cell of this style and kind continues the run.
  constexpr bool continues(uint16_t style, StoredKind kind) const {
    return ((bits_ >> 32) & 0xFFFFFF) ==
           (uint64_t{style} | (uint64_t{static_cast<uint8_t>(kind)} << 16));
  }

  friend constexpr bool operator==(const StyleRun&, const StyleRun&) = default;

 private:
  uint64_t bits_ = 0;
};

static_assert(sizeof(StyleRun) == 8);

}  // namespace lumacel
