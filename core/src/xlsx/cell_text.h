// Parsing the small texts of worksheet cells: numbers, cell references and
// shared-string indices. Shared by the worksheet readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "package/read_error.h"
#include "package/text_rules.h"

namespace lumacel {

// A decimal floating-point number: optional sign, digits with optional
// fraction and exponent, or inf, infinity, nan in any case; no spaces.
// Correctly rounded; magnitudes beyond the double range give ±infinity (or
// ±0 when too small). Nothing when the text is not such a number.
std::optional<double> parse_cell_number(std::string_view text);

// The same for a text that parse_plain_decimal (below) has refused: the
// numbers it leaves (more than fifteen digits, exponents, inf and nan),
// without trying it again.
std::optional<double> parse_cell_number_beyond_plain(std::string_view text);

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                               1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17,
                                               1e18, 1e19, 1e20, 1e21, 1e22};

// The common cell texts, plain decimals such as "1234" or "-0.25" with at
// most 15 significant digits, exactly: the digits form an integer below 2^53
// and the power of ten is exact, so one IEEE division rounds correctly.
// Answers through value and a bool rather than an optional: the optional's
// flag and value, stored apart and read back as one, stalled every call.
inline bool parse_plain_decimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // The digits as one integer, whatever the point: a wrapped value (more
  // than 19 digits) is never used, as it has more than 15 significant ones.
  uint64_t mantissa = 0;
  const char* const integer_begin = p;
  while (p < end && static_cast<unsigned char>(*p - '0') <= 9) mantissa = mantissa * 10 + (*p++ - '0');
  const char* const integer_end = p;
  const char* fraction_begin = p;
  if (p < end && *p == '.') {
    fraction_begin = ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') <= 9) {
      mantissa = mantissa * 10 + (*p++ - '0');
    }
  }
  if (p != end) return false;
  const auto integer_digits = static_cast<size_t>(integer_end - integer_begin);
  const auto fraction_digits = static_cast<size_t>(p - fraction_begin);
  if (integer_digits + fraction_digits == 0 || fraction_digits > 22) return false;
  if (integer_digits + fraction_digits > 15) {
    // Leading zeros are not significant: count from the first other digit.
    size_t significant = integer_digits + fraction_digits;
    const char* q = integer_begin;
    while (q < integer_end && *q == '0') ++q, --significant;
    if (q == integer_end) {
      for (q = fraction_begin; q < p && *q == '0'; ++q) --significant;
    }
    if (significant > 15) return false;
  }
  value = static_cast<double>(mantissa);
  if (fraction_digits > 0) value /= kExactPowersOfTen[fraction_digits];
  if (negative) value = -value;
  return true;
}

// A float as column widths are written; nothing when it does not parse.
std::optional<float> parse_width(std::string_view text);

// A shared-string index: decimal digits with an optional leading '+', at most
// 4,294,967,295.
std::optional<uint32_t> parse_string_index(std::string_view text);

struct CellRef {
  uint32_t row = 0;  // 0-based
  uint32_t col = 0;  // 0-based
};

// An "A1" reference: 1 to 3 upper-case letters and a row number above 0.
ReadResult<CellRef> parse_cell_ref(std::string_view text);

// parse_count with its common case inline: plain digits that fit in 32 bits.
// Anything else goes to parse_count for its exact error.
inline ReadResult<uint32_t> parse_count_fast(std::string_view text) {
  if (!text.empty() && text.size() <= 9) {
    uint32_t value = 0;
    for (const char c : text) {
      const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(c) - '0');
      if (digit > 9) return parse_count(text);
      value = value * 10 + digit;
    }
    return value;
  }
  return parse_count(text);
}

}  // namespace lumacel
