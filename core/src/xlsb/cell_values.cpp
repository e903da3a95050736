/*
 * Turns the error byte of a binary cell into an ErrorCode, or into display text when the byte has
 * none.
 */
#include "xlsb/cell_values.h"

namespace lumacel::xlsb {

std::optional<ErrorCode> error_code_of(uint8_t byte) {
  switch (byte) {
    case 0x00: return ErrorCode::Null;
    case 0x07: return ErrorCode::Div0;
    case 0x0F: return ErrorCode::Value;
    case 0x17: return ErrorCode::Ref;
    case 0x1D: return ErrorCode::Name;
    case 0x24: return ErrorCode::Num;
    case 0x2A: return ErrorCode::NA;
    case 0x2B: return ErrorCode::GettingData;
    default: return std::nullopt;
  }
}

std::string unknown_error_text(uint8_t byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#ERROR 0x";
  // High digit first, and always two digits: 0x05 gives "05".
  text.push_back(kHex[byte >> 4]);
  text.push_back(kHex[byte & 0xF]);
  return text;
}

}  // namespace lumacel::xlsb
