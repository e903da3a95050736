#include "format/general_form.h"

#include <cassert>
#include <cmath>

#include "format/decimal_digits.h"
#include "format/digit_text.h"

namespace lumacel {

namespace {

class Writer {
 public:
  explicit Writer(char* buf) : buf_(buf) {}
  void put(char c) {
    assert(len_ < kMaxGeneralLength);
    buf_[len_++] = c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  void digit(int d) { put(static_cast<char>('0' + d)); }
  size_t length() const { return len_; }

 private:
  char* buf_;
  size_t len_ = 0;
};

// Fraction digits of r, trailing zeros removed.
void put_fraction(Writer& w, const FixedPoint& r, int64_t decimals) {
  int64_t shown = decimals;
  while (shown > 0 && r.fraction_digit(shown - 1) == 0) --shown;
  if (shown == 0) return;
  w.put('.');
  for (int64_t k = 0; k < shown; ++k) w.digit(r.fraction_digit(k));
}

void put_integer(Writer& w, const FixedPoint& r) {
  const int64_t len = r.integer_length();
  if (len == 0) w.put('0');
  for (int64_t p = 0; p < len; ++p) w.digit(r.integer_digit(p));
}

bool use_scientific(double a, int32_t e, int32_t last) {
  const bool small_tail = e <= -5 && last <= -10;
  if (e < -9 || e > 10) return a >= 1e11 || a < 1e-9 || small_tail;
  return small_tail;
}

// Every number from 1e-4 up to 1e11 (all but the tiniest and largest),
// without generating its digits one by one. General shows such a number in
// fixed notation with k decimals at most (nine below 1, ten significant
// digits in all from 1 on, eleven whole digits at the most), so its text is
// r = a x 10^k rounded half up, trailing zeros dropped.
//
// The digits General rounds are those of a rounded to fifteen significant
// digits from its shortest form; a x 10^k computed in doubles lies within
// 7.2e-5 of that rounding's x 10^k (one rounding of the product below 1e11,
// at most 1.1e-5; the shortest form's distance from a, as much again; the
// fifteen-digit step, at most 5e-5 x 10^(e+k-10) with e + k <= 10), so
// whenever a x 10^k is further than 1e-3 from a half both round to the same
// whole r. Nearer a half (about one value in 500), and outside the range,
// answers 0 and the digits decide. Otherwise writes the text (sign
// included) and answers its length.
size_t write_short_general(char* buf, double v) {
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e11)) return 0;
  char* p = buf;
  if (v < 0) *p++ = '-';
  // A whole number (all of it shown: below 1e11 it has at most eleven
  // digits) is written as it is.
  if (const auto whole = static_cast<uint64_t>(a); static_cast<double>(whole) == a) {
    p = format_detail::write_digits(p, whole, format_detail::digit_count(whole));
    return static_cast<size_t>(p - buf);
  }
  // Digits before the point (0 below 1), so the decimals General keeps.
  const int int_digits = format_detail::digit_count(static_cast<uint64_t>(a));
  const int k = int_digits == 0 ? 9 : (int_digits <= 10 ? 10 - int_digits : 0);
  const double scaled = a * kPowers[k];
  // The whole part by truncation (scaled is positive and below 2^63), which
  // is one instruction where floor is a call.
  const auto below = static_cast<uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(below);  // exact
  if (std::fabs(fraction - 0.5) < 1e-3) return 0;
  const uint64_t whole = below + (fraction > 0.5 ? 1 : 0);
  // Rounding up may reach the next power of ten (9.9999999999 -> 10): the
  // decimals that follow are zeros, dropped below.
  const uint64_t integer = format_detail::divide_by_pow10(whole, k);
  uint64_t rest = whole - integer * format_detail::kPow10[k];
  p = format_detail::write_digits(p, integer, integer == 0 ? 1 : format_detail::digit_count(integer));
  if (rest != 0) {
    int decimals = k;
    while (rest % 10 == 0) {
      rest /= 10;
      --decimals;
    }
    *p++ = '.';
    p = format_detail::write_digits(p, rest, decimals);
  }
  return static_cast<size_t>(p - buf);
}

}  // namespace

size_t write_general(char* buf, double v) {
  if (const size_t n = write_short_general(buf, v)) return n;
  return write_general_by_digits(buf, v);
}

size_t write_general_by_digits(char* buf, double v) {
  Writer w(buf);
  if (!std::isfinite(v)) {
    w.put("#NUM!");
    return w.length();
  }
  if (v == 0) {
    w.put('0');
    return w.length();
  }
  if (v < 0) w.put('-');
  const double a = std::fabs(v);
  const DecimalDigits d = decimal_digits(a);
  int32_t e = d.exponent;
  const int32_t last = e - d.count + 1;  // power of ten of the last digit

  if (use_scientific(a, e, last)) {
    FixedPoint r = round_to_fixed(d, -e, 5);
    if (r.integer_length() >= 2) {  // rounding reached 10
      r = round_to_fixed(d, -e - 1, 5);
      ++e;
    }
    put_integer(w, r);
    put_fraction(w, r, 5);
    w.put('E');
    w.put(e < 0 ? '-' : '+');
    const int32_t mag = e < 0 ? -e : e;
    if (mag >= 100) w.digit(mag / 100);
    w.digit(mag / 10 % 10);
    w.digit(mag % 10);
  } else {
    const int64_t decimals = e < 0 ? 9 : (e < 9 ? 9 - e : 0);
    const FixedPoint r = round_to_fixed(d, 0, decimals);
    put_integer(w, r);
    put_fraction(w, r, decimals);
  }
  return w.length();
}

void append_general(std::string& out, double v) {
  char buf[kMaxGeneralLength];
  out.append(buf, write_general(buf, v));
}

std::string render_general(double v) {
  std::string out;
  append_general(out, v);
  return out;
}

}  // namespace lumacel
