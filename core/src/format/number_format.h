// A parsed number-format code: one to three sections, each an ordered list of
// tokens that the renderer walks. Built once per distinct code by
// parse_format and never modified afterwards, so any number of threads may
// share one read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumacel {

enum class TokenKind : uint8_t {
  Literal,       // text copied unchanged (may be empty)
  Digit,         // one digit position: '0', '#' or '?'
  DecimalPoint,  // '.'
  Percent,       // '%': multiplies the value by 100
  Exponent,      // E+ / E- (scientific notation)
  General,       // the word General inside a code
  Year,          // run of y
  Month,         // run of m read as a month
  Minute,        // run of m read as minutes
  Day,           // run of d
  Hour,          // run of h
  Second,        // run of s
  FracSeconds,   // '.' plus zeros right after seconds
  AmPm,          // AM/PM
  Elapsed,       // [h], [mm], [ss]: time elapsed, days included
};

struct FormatToken {
  TokenKind kind = TokenKind::Literal;
  // Digit: the placeholder ('0', '#', '?'). Elapsed: 'h', 'm' or 's'.
  char letter = 0;
  // Exponent: true for E+ / e+, false for E- / e-.
  bool plus = false;
  // Letter count of a date/time run, digit count of FracSeconds, byte length
  // of an Elapsed bracket's content.
  uint32_t count = 0;
  // Literal text (UTF-8).
  std::string text;

  bool operator==(const FormatToken&) const = default;
};

struct FormatSection {
  std::vector<FormatToken> tokens;
  uint32_t scale = 0;      // scaling commas: each divides the value by 1,000
  bool is_date = false;    // holds a date or time token: rendered as a date/time
  bool thousands = false;  // digits are grouped by thousands

  bool operator==(const FormatSection&) const = default;
};

struct NumberFormat {
  // 1 to 3 sections, in code order: positive (or all), negative, zero.
  std::vector<FormatSection> sections;

  bool operator==(const NumberFormat&) const = default;
  bool has_date_section() const {
    for (const auto& s : sections) {
      if (s.is_date) return true;
    }
    return false;
  }
};

// Widest field (fractional seconds, elapsed time or exponent digits) a code
// may ask for; wider ones make the code unsupported.
inline constexpr uint32_t kMaxFieldWidth = 65535;

}  // namespace lumacel
