// Small decoders of cell payloads: RK numbers and error bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace lumacel::xls {

// An RK number: bit 1 set means a 30-bit signed integer in the upper bits,
// otherwise the upper 30 bits are the top of an IEEE double whose low 34
// bits are zero; bit 0 set means the value was multiplied by 100.
inline double decode_rk(uint32_t rk) {
  double value = 0;
  if ((rk & 0x02) != 0) {
    value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    value = std::bit_cast<double>(static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32);
  }
  return (rk & 0x01) != 0 ? value / 100.0 : value;
}

// The display text of an error byte: "#NULL!" 0x00, "#DIV/0!" 0x07,
// "#VALUE!" 0x0F, "#REF!" 0x17, "#NAME?" 0x1D, "#NUM!" 0x24, "#N/A" 0x2A,
// "#DATA!" 0x2B (data still being fetched); "#ERROR!" for any other byte.
std::string_view error_display_text(uint8_t code);

}  // namespace lumacel::xls
