// UTF-8 helpers shared by every reader: workbook text is decoded as UTF-8 with
// each invalid sequence replaced by U+FFFD, so whatever a producer wrote, what
// reaches the store and the screen is valid UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumacel {

// Appends the UTF-8 encoding of a Unicode scalar value (not a surrogate, at
// most U+10FFFF; the caller checks).
void append_code_point(std::string& out, uint32_t code_point);

// Appends bytes to out, replacing each maximal invalid subsequence (as the
// Unicode standard's "substitution of maximal subparts" defines it) by U+FFFD.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// True when bytes are entirely valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// bytes as an owned string, invalid sequences replaced.
inline std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  append_utf8_lossy(out, bytes);
  return out;
}

}  // namespace lumacel
