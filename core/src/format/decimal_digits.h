// The decimal digits every rendering works on, and fixed-point rounding on
// them. A value is taken as its at most 15 significant decimal digits, the
// precision the spreadsheet application keeps, so 2.675 counts as exactly
// 2.675 and rounds to 2.68, whatever its binary neighbour is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumacel {

struct DecimalDigits {
  static constexpr size_t kCapacity = 20;
  // Digit values 0-9, most significant first; no trailing zeros except a
  // lone 0. The value is d1.d2d3... x 10^exponent.
  std::array<uint8_t, kCapacity> digit{};
  uint8_t count = 1;
  int32_t exponent = 0;

  bool is_zero() const { return digit[0] == 0; }
};

// The digits of |v| (v finite; non-finite values give zero): exact for whole
// numbers below 10^15, otherwise |v| correctly rounded to 15 significant
// digits (an exact tie goes to the even digit).
DecimalDigits decimal_digits(double v);

// The digits of n x 10^power, exactly.
DecimalDigits decimal_from_integer(uint64_t n, int32_t power);

// A value scaled and rounded to a number of fraction digits, half away from
// zero. It stands for the two digit strings of round_fixed without building
// them: positions past the stored digits read as 0.
struct FixedPoint {
  DecimalDigits digits;
  int64_t first_power = 0;  // power of ten of the first digit

  // Digit at a position counted from the first digit (any index; 0 outside).
  int digit_at(int64_t index) const {
    return index >= 0 && index < digits.count ? digits.digit[static_cast<size_t>(index)] : 0;
  }
  // Length of the integer digits; 0 when the integer part is zero.
  int64_t integer_length() const {
    return digits.is_zero() || first_power < 0 ? 0 : first_power + 1;
  }
  // Digit k (from 0) of the fraction string.
  int fraction_digit(int64_t k) const { return digit_at(first_power + 1 + k); }
  // Digit p (from 0) of the integer string, when integer_length() > p.
  int integer_digit(int64_t p) const { return digit_at(p); }
};

// d x 10^shift rounded to `decimals` fraction digits, half away from zero.
// decimals must not be negative.
FixedPoint round_to_fixed(const DecimalDigits& d, int64_t shift, int64_t decimals);

// The two strings of a fixed-point rendering: the integer digits (at least
// one character, "0" below 1) and exactly `decimals` fraction digits. No sign.
struct FixedDigits {
  std::string integer;
  std::string fraction;

  bool operator==(const FixedDigits&) const = default;
};

// |v| x 10^shift rounded to `decimals` fraction digits, half away from zero,
// working on the 15-digit decimal form of v.
FixedDigits round_fixed(double v, int64_t shift, uint32_t decimals);

}  // namespace lumacel
