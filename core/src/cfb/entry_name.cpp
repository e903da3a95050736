/*
 * Turns stored UTF-16 names into UTF-8, and compares them with UTF-8 names without building a
 * converted copy. Each decoder advances the caller's index by the units it used, so the two sides
 * stay in step by code point even where their lengths differ.
 */
#include "cfb/entry_name.h"

#include <unicode/uchar.h>

#include <cstdint>

#include "util/utf8.h"

namespace lumacel::cfb {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point of a UTF-16 string at i, advancing i.
uint32_t next_utf16(std::u16string_view text, size_t& i) {
  const uint32_t unit = text[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size()) {
    const uint32_t low = text[i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++i;
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) return kReplacement;
  return unit;
}

// Decodes one code point of valid UTF-8 at i, advancing i.
uint32_t next_utf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i++]);
  int extra = 0;
  uint32_t code_point = lead;
  if (lead >= 0xF0) {
    extra = 3;
    code_point = lead & 0x07u;
  } else if (lead >= 0xE0) {
    extra = 2;
    code_point = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    extra = 1;
    code_point = lead & 0x1Fu;
  }
  for (int k = 0; k < extra; ++k) {
    code_point = (code_point << 6) | (static_cast<uint8_t>(text[i++]) & 0x3Fu);
  }
  return code_point;
}

uint32_t upper(uint32_t code_point) {
  return static_cast<uint32_t>(u_toupper(static_cast<UChar32>(code_point)));
}

}  // namespace

std::string name_to_utf8(std::u16string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size();) append_code_point(out, next_utf16(name, i));
  return out;
}

bool names_match(std::u16string_view stored, std::string_view wanted) {
  // Must come first: next_utf8 reads continuation bytes without a bounds check and relies on
  // complete sequences.
  if (!is_valid_utf8(wanted)) return false;
  size_t i = 0;
  size_t j = 0;
  while (i < stored.size() && j < wanted.size()) {
    if (upper(next_utf16(stored, i)) != upper(next_utf8(wanted, j))) return false;
  }
  // Both sides must be used up, or "Work" would match "Workbook".
  return i == stored.size() && j == wanted.size();
}

}  // namespace lumacel::cfb
