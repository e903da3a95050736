// Text of a workbook stream turned into UTF-8.
//
// Excel 97 and later store strings as UTF-16LE, or "compressed" with the
// high byte of every character left out (so Latin-1). Excel 95 stores
// strings as bytes in the workbook's code page, converted here through
// iconv. Whatever the bytes, the result is valid UTF-8: unpaired surrogates
// and undecodable bytes become U+FFFD.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumacel::xls {

// Appends UTF-16 code units as UTF-8.
void append_utf16(std::string& out, std::u16string_view units);

// Appends bytes read as Latin-1.
void append_latin1(std::string& out, std::span<const uint8_t> bytes);

// Converts 8-bit text of one Windows or Macintosh code page (the number a
// CODEPAGE record holds). Unknown code pages read as Windows-1252, the
// application's default. Single-byte code pages use a table built once;
// the double-byte ones of East Asian systems go through iconv per string.
class CodePageDecoder {
 public:
  explicit CodePageDecoder(uint16_t code_page = 1252);

  void append(std::string& out, std::span<const uint8_t> bytes) const;
  const std::string& charset() const { return charset_; }

 private:
  std::string charset_;  // iconv name
  bool double_byte_ = false;
  std::array<std::string, 256> table_;
};

// The iconv name of a code page, or nothing for an unknown one.
std::string_view code_page_charset(uint16_t code_page);

}  // namespace lumacel::xls
