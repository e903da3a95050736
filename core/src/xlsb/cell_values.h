// Decoding the value fields of binary cell records.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "store/cell_value.h"

namespace lumacel::xlsb {

// An RK number: bit 1 set holds a signed 30-bit integer in the high bits;
// clear, the high 30 bits are the top of an IEEE-754 double whose other bits
// are 0. Bit 0 set divides the value by 100.
inline double decode_rk(uint32_t rk) {
  double value = (rk & 2) != 0
                     ? static_cast<double>(static_cast<int32_t>(rk) >> 2)
                     : std::bit_cast<double>(static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32);
  if ((rk & 1) != 0) value /= 100;
  return value;
}

// The ErrorCode of an error byte, or nothing for a byte the format does not
// define.
std::optional<ErrorCode> error_code_of(uint8_t byte);

// The text shown for an undefined error byte: "#ERROR 0x2c".
std::string unknown_error_text(uint8_t byte);

}  // namespace lumacel::xlsb
