// The kind byte of a rendered cell, shared with the window: it leads every
// entry of a window buffer and decides how the grid draws the text.
#pragma once

#include <cstdint>

namespace lumacel {

enum class CellKind : uint8_t {
  BLANK = 0,       // no cell; text empty
  NUMBER = 1,      // a number rendered through its format
  TEXT = 2,        // a string
  BOOL = 3,        // "TRUE" or "FALSE"
  ERROR = 4,       // an error text
  NOT_CACHED = 5,  // a formula without a saved value; text empty
  PENDING = 6,     // a shared string still being read; text empty
  RAW_NUMBER = 7,  // a number whose format is unsupported, in General form
};

}  // namespace lumacel
