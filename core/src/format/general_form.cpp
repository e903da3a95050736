#include "format/general_form.h"

#include <cassert>
#include <cmath>

#include "format/decimal_digits.h"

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

}  // namespace

size_t write_general(char* buf, double v) {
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
