/*
 * Maps an error byte to its text with one switch; the views point at string literals, so they stay
 * valid.
 */
#include "xls/cell_values.h"

namespace lumacel::xls {

std::string_view error_display_text(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    case 0x2B: return "#DATA!";
    default: return "#ERROR!";
  }
}

}  // namespace lumacel::xls
