#include "locale/date_picture.h"

#include <unicode/uchar.h>

#include "format/format_parser.h"

namespace lumacel {

namespace {

// Decodes the character at pos (valid UTF-8 expected; a stray byte reads as
// itself) and moves past it.
uint32_t next_char(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (pos + len > s.size()) len = 1;
  uint32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  pos += len;
  return cp;
}

bool is_ascii_letter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> convert_date_picture(std::string_view picture) {
  std::string code;
  std::string quoted;
  bool in_quote = false;
  for (size_t pos = 0; pos < picture.size();) {
    const size_t start = pos;
    const uint32_t c = next_char(picture, pos);
    const std::string_view ch = picture.substr(start, pos - start);
    if (c == '\'') {
      // Closing a quote emits its text; '' adds nothing.
      if (in_quote && !quoted.empty()) {
        code += '"';
        code += quoted;
        code += '"';
        quoted.clear();
      }
      in_quote = !in_quote;
    } else if (in_quote) {
      quoted += ch;
    } else if (c == 'M') {
      code += 'm';
    } else if (c == 'd' || c == 'y') {
      code += static_cast<char>(c);
    } else if (is_ascii_letter(c)) {
      return std::nullopt;  // an era, hours, or another field
    } else if (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) {
      return std::nullopt;
    } else {
      code += '\\';
      code += ch;
    }
  }
  // The text of an unclosed quote is dropped.
  const auto format = parse_format(code);
  if (!format || !format->has_date_section()) return std::nullopt;
  return code;
}

}  // namespace lumacel
