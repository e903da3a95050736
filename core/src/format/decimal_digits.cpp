#include "format/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lumacel {

namespace {

constexpr int kSignificant = 15;

void strip_trailing_zeros(DecimalDigits& d) {
  while (d.count > 1 && d.digit[d.count - 1] == 0) --d.count;
}

// Reads the output of std::to_chars in scientific form ("1.2345e+02",
// "5e-324") into d: one digit, then a point and more digits, then the
// exponent.
void read_scientific(const char* p, const char* end, DecimalDigits& d) {
  size_t count = 0;
  if (p < end) d.digit[count++] = static_cast<uint8_t>(*p++ - '0');
  if (p < end && *p == '.') {
    ++p;
    for (; p < end && *p != 'e' && count < DecimalDigits::kCapacity; ++p) {
      d.digit[count++] = static_cast<uint8_t>(*p - '0');
    }
    while (p < end && *p != 'e') ++p;
  }
  d.count = static_cast<uint8_t>(count);
  int exponent = 0;
  bool negative = false;
  if (p < end) ++p;  // 'e'
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = negative ? -exponent : exponent;
}

// Rounds the digits to `keep` digits (keep >= 1), half up, carrying into a
// new leading 1 when every kept digit was 9.
void round_half_up(DecimalDigits& d, size_t keep) {
  if (d.count <= keep) return;
  const bool up = d.digit[keep] >= 5;
  d.count = static_cast<uint8_t>(keep);
  if (!up) return;
  size_t i = keep;
  while (i > 0 && d.digit[i - 1] == 9) d.digit[--i] = 0;
  if (i == 0) {
    d.digit[0] = 1;
    d.count = 1;
    ++d.exponent;
    return;
  }
  ++d.digit[i - 1];
}

// The correctly rounded 15-digit form of v, from its exact binary value.
void read_exact(double v, char* buf, size_t size, DecimalDigits& d) {
  const auto res = std::to_chars(buf, buf + size, v, std::chars_format::scientific,
                                 kSignificant - 1);
  read_scientific(buf, res.ptr, d);
  strip_trailing_zeros(d);
}

// Most numbers in a sheet were typed with a few decimals: v is then the
// double nearest to r / 10^k for a whole r below 10^15. Such an r / 10^k
// lies within half a unit in the last place of v, so it is the 15-digit
// rounding of v (as below), found without generating digits. False when no
// k up to 8 gives one.
bool read_short_decimal(double v, DecimalDigits& d) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  for (int32_t k = 0; k < 9; ++k) {
    const double scaled = v * kPowers[k];
    if (!(scaled < 1e15)) return false;
    // Round half up; scaled + 0.5 is exact this far below 2^52.
    const double whole = static_cast<double>(static_cast<uint64_t>(scaled + 0.5));
    // When v is the double nearest whole / 10^k, v x 10^k lies within two
    // units in the last place of whole (two roundings of 2^-53 each), so a
    // product further off than that settles it without the slow division.
    if (std::fabs(scaled - whole) > whole * 0x1p-50) continue;
    if (whole / kPowers[k] == v) {
      d = decimal_from_integer(static_cast<uint64_t>(whole), -k);
      return true;
    }
  }
  return false;
}

}  // namespace

DecimalDigits decimal_from_integer(uint64_t n, int32_t power) {
  DecimalDigits d;
  if (n == 0) return d;
  // Trailing zeros first, so only significant digits are written.
  while (n % 10 == 0) {
    n /= 10;
    ++power;
  }
  uint8_t len = 1;
  for (uint64_t rest = n / 10; rest > 0; rest /= 10) ++len;
  for (uint8_t i = len; i > 0; --i) {
    d.digit[i - 1] = static_cast<uint8_t>(n % 10);
    n /= 10;
  }
  d.count = len;
  d.exponent = len - 1 + power;
  return d;
}

DecimalDigits decimal_digits(double v) {
  v = std::fabs(v);
  if (!(v > 0) || !std::isfinite(v)) return DecimalDigits{};
  char buf[40];
  DecimalDigits d;
  if (v >= 1e-7 && read_short_decimal(v, d)) return d;
  // Subnormal values carry too few bits for the shortcut below.
  if (v < std::numeric_limits<double>::min()) {
    read_exact(v, buf, sizeof buf, d);
    return d;
  }
  // The shortest form that reads back as v. When it has at most 15 digits it
  // is also the 15-digit rounding of v (it lies within half a unit in the
  // last place of v, which is less than half a 15-digit step). Longer forms
  // round correctly from their digits, except when they sit exactly on a
  // half (16 digits ending in 5): then only the exact binary value decides.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  read_scientific(buf, res.ptr, d);
  if (d.count > kSignificant) {
    if (d.count == kSignificant + 1 && d.digit[kSignificant] == 5) {
      read_exact(v, buf, sizeof buf, d);
      return d;
    }
    round_half_up(d, kSignificant);
  }
  strip_trailing_zeros(d);
  return d;
}

FixedPoint round_to_fixed(const DecimalDigits& d, int64_t shift, int64_t decimals) {
  FixedPoint r;
  // Zero stays the single digit 0 at power 0, however it is scaled.
  if (d.is_zero()) return r;
  r.digits = d;
  r.first_power = d.exponent + shift;
  const int64_t keep = r.first_power + 1 + decimals;  // digits that survive
  if (keep < 0) return FixedPoint{};
  if (keep >= d.count) return r;
  if (keep == 0) {
    if (d.digit[0] < 5) return FixedPoint{};
    r.digits = DecimalDigits{};
    r.digits.digit[0] = 1;
    r.first_power += 1;
    return r;
  }
  const int32_t before = r.digits.exponent;
  round_half_up(r.digits, static_cast<size_t>(keep));
  r.first_power += r.digits.exponent - before;  // a carry adds a leading digit
  strip_trailing_zeros(r.digits);
  return r;
}

FixedDigits round_fixed(double v, int64_t shift, uint32_t decimals) {
  const FixedPoint r = round_to_fixed(decimal_digits(v), shift, decimals);
  FixedDigits out;
  const int64_t int_len = r.first_power < 0 ? 1 : r.first_power + 1;
  out.integer.reserve(static_cast<size_t>(int_len));
  for (int64_t p = 0; p < int_len; ++p) {
    out.integer.push_back(static_cast<char>('0' + (r.first_power < 0 ? 0 : r.digit_at(p))));
  }
  out.fraction.reserve(decimals);
  for (int64_t k = 0; k < decimals; ++k) {
    out.fraction.push_back(static_cast<char>('0' + r.fraction_digit(k)));
  }
  return out;
}

}  // namespace lumacel
