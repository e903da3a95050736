// The General form: how a number shows without a format (at most ten
// significant digits in fixed notation, six in scientific notation).
#pragma once

#include <string>

namespace lumacel {

// The General text of v, sign included; "#NUM!" for NaN and infinities.
std::string render_general(double v);

// Appends the General text of v to out.
void append_general(std::string& out, double v);

// Longest General text (sign, twelve digits, point, nine decimals, with room).
inline constexpr size_t kMaxGeneralLength = 32;

// Writes the General text of v into buf (kMaxGeneralLength bytes) and
// returns its length.
size_t write_general(char* buf, double v);

// The same text, always worked out from the value's decimal digits, without
// write_general's shortcut for numbers from 1e-4 to 1e11 (which must give
// the same text; tests hold the two side by side).
size_t write_general_by_digits(char* buf, double v);

}  // namespace lumacel
