// Vulgar fractions: # ?/?, # ??/??, ?/?, # ?/16, 0 0/0. The numerator and
// denominator come from a continued-fraction expansion of the fractional
// part in floating point, stopped before the denominator outgrows its
// placeholders; that is what decides, for instance, that 0.3 reads 2/7 but
// 1.3 reads 1 1/3 under # ?/?.
#include <cmath>
#include <cstdint>
#include <optional>

#include "format/decimal_digits.h"
#include "format/section_renderers.h"
#include "format/text_sink.h"

namespace lumacel::format_detail {

namespace {

// The decimal digits of a whole number held in a double. Built for every
// value rendered, so the common case fills only the digits it has.
class WholeDigits {
 public:
  // Zero has no digits unless zero_digit asks for a lone 0.
  explicit WholeDigits(double whole, bool zero_digit = false) {
    if (whole < 1) {
      if (zero_digit) small_[size_++] = '0';
    } else if (whole < 1e15) {  // exact in 64 bits: the common case, cheaply
      auto n = static_cast<uint64_t>(whole);
      int64_t at = sizeof small_;
      for (; n > 0; n /= 10) small_[--at] = static_cast<char>('0' + n % 10);
      first_ = at;
      size_ = static_cast<int64_t>(sizeof small_) - at;
    } else {
      large_.emplace(round_to_fixed(decimal_digits(whole), 0, 0));
      size_ = large_->integer_length();
    }
  }
  int64_t size() const { return size_; }
  char at(int64_t p) const {
    return large_ ? static_cast<char>('0' + large_->integer_digit(p)) : small_[first_ + p];
  }

 private:
  char small_[20];  // digits right-aligned: small_[first_] is the first
  int64_t first_ = 0;
  int64_t size_ = 0;
  std::optional<FixedPoint> large_;
};

// floor(x) for x >= 0: a truncating conversion where the value fits one,
// which is what the continued fraction below needs on every step.
double floor_nonnegative(double x) {
  return x < 4.5e15 ? static_cast<double>(static_cast<int64_t>(x)) : std::floor(x);
}

struct Fraction {
  double numerator = 0;
  double denominator = 1;
};

// The best fraction the denominator's digits allow, by the continued-
// fraction expansion of f (0 < f), stopping before the denominator reaches
// max_denominator.
Fraction approximate(double f, double max_denominator) {
  if (f == floor_nonnegative(f)) return {f, 1};
  constexpr double kPrecision = 1e-13;
  double z = f;
  double previous_d = 0, d = 1, n = 0, previous_n = 0;
  for (int step = 0; step < 64; ++step) {
    z = 1 / (z - floor_nonnegative(z));
    // z is positive here, or infinite (a remainder of zero), or NaN.
    const double whole_z = floor_nonnegative(z);
    const double next_d = d * whole_z + previous_d;
    previous_d = d;
    d = next_d;
    previous_n = n;
    n = floor_nonnegative(f * d + 0.5);
    if (!(d < max_denominator)) return {previous_n, previous_d};
    if (!(std::fabs(f * d - n) >= kPrecision * d) || z == whole_z) break;
  }
  return {n, d};
}

struct FractionLayout {
  size_t bar = 0;               // the FractionBar token
  size_t numerator_first = 0;   // first Digit of the numerator run
  size_t numerator_last = 0;    // last Digit of the numerator run
  size_t denominator_first = 0; // first Digit (or the Denominator token) after the bar
  size_t denominator_last = 0;
  int64_t integer_places = 0;
  int64_t numerator_places = 0;
  int64_t denominator_places = 0;
  bool padded = false;          // a '0' or '?' in the numerator or denominator
  bool numerator_padded = false;  // a '0' or '?' in the numerator
  bool zero_placeholder = false;  // a '0' there: a zero fraction still shows
  uint32_t fixed_denominator = 0;
  int percents = 0;
};

FractionLayout layout_of(const FormatSection& section) {
  FractionLayout l;
  const auto& t = section.tokens;
  while (t[l.bar].kind != TokenKind::FractionBar) ++l.bar;
  size_t i = l.bar;
  while (t[i - 1].kind != TokenKind::Digit) --i;  // the parser checked one exists
  l.numerator_last = i - 1;
  while (i > 0 && t[i - 1].kind == TokenKind::Digit) --i;
  l.numerator_first = i;
  i = l.bar + 1;
  while (t[i].kind != TokenKind::Digit && t[i].kind != TokenKind::Denominator) ++i;
  l.denominator_first = i;
  if (t[i].kind == TokenKind::Denominator) {
    l.fixed_denominator = t[i].count;
  } else {
    while (i + 1 < t.size() && t[i + 1].kind == TokenKind::Digit) ++i;
  }
  l.denominator_last = i;
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k].kind == TokenKind::Percent) ++l.percents;
    if (t[k].kind != TokenKind::Digit) continue;
    const bool numerator = k >= l.numerator_first && k <= l.numerator_last;
    const bool denominator = k >= l.denominator_first && k <= l.denominator_last;
    if (k < l.numerator_first) ++l.integer_places;
    if (numerator) ++l.numerator_places;
    if (denominator) ++l.denominator_places;
    if ((numerator || denominator) && t[k].letter != '#') l.padded = true;
    if (numerator && t[k].letter != '#') l.numerator_padded = true;
    if ((numerator || denominator) && t[k].letter == '0') l.zero_placeholder = true;
  }
  if (l.fixed_denominator != 0) l.padded = true;
  return l;
}

void put_spaces_for(TextSink& out, std::string_view text) {
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out.put(' ');
  }
}

// Placeholder j of `places` right-aligned digits: the digits beyond the
// placeholders all appear at the first one.
void put_right_aligned(TextSink& out, const WholeDigits& digits, char placeholder, int64_t j,
                       int64_t places, bool thousands) {
  const int64_t len = digits.size();
  const int64_t right = places - 1 - j;
  auto group = [&](int64_t to_the_right) {
    if (thousands && to_the_right > 0 && to_the_right % 3 == 0) out.put(',');
  };
  if (j == 0 && len > right) {
    for (int64_t p = 0; p < len - right; ++p) {
      out.put(digits.at(p));
      group(len - 1 - p);
    }
  } else if (right < len) {
    out.put(digits.at(len - 1 - right));
    group(right);
  } else if (placeholder == '0') {
    out.put('0');
    group(right);
  } else if (placeholder == '?') {
    out.put(' ');
  }
}

}  // namespace

void append_fraction_section(std::string& text, const FormatSection& section, double v,
                             size_t& fill_at) {
  TextSink out(text);
  const FractionLayout l = layout_of(section);
  for (int p = 0; p < l.percents; ++p) v *= 100;
  for (uint32_t s = 0; s < section.scale && v != 0; ++s) v /= 1000;
  if (!std::isfinite(v)) v = 0;

  const bool has_integer = l.integer_places > 0;
  double whole = has_integer ? std::floor(v) : 0;
  // v - floor(v) is exact below 2^52, and above it there is no fraction.
  const double part = has_integer ? v - whole : v;
  Fraction fraction{0, 0};
  bool shown = l.zero_placeholder;
  if (part != 0) {
    if (l.fixed_denominator != 0) {
      fraction = {std::floor(part * l.fixed_denominator + 0.5),
                  static_cast<double>(l.fixed_denominator)};
    } else {
      double limit = 1;
      for (int64_t d = 0; d < l.denominator_places && d < 15; ++d) limit *= 10;
      fraction = approximate(part, limit);
    }
    shown = true;
    if (has_integer && fraction.numerator == fraction.denominator) {
      whole += 1;  // the fraction rounded up to a whole
      fraction = {0, 0};
    }
    if (fraction.numerator == 0 && (has_integer || l.fixed_denominator != 0)) {
      fraction = {0, 0};
      shown = l.zero_placeholder;
    }
  } else if (v == 0 && !has_integer) {
    fraction = {0, 1};
    shown = true;
  }
  // A whole number shows its integer part even under '#': 0 reads 0.
  const bool integer_shown = whole >= 1 || (has_integer && !shown);
  const WholeDigits integer(whole, integer_shown);
  const WholeDigits numerator(fraction.numerator);
  const WholeDigits denominator(fraction.denominator);
  const bool numerator_padded = l.numerator_padded;

  int64_t integer_index = 0, numerator_index = 0, denominator_index = 0;
  const auto& tokens = section.tokens;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const FormatToken& t = tokens[i];
    switch (t.kind) {
      case TokenKind::Literal:
        if (i > l.numerator_first && i < l.denominator_first) {
          // Around the bar: spaces in place of a fraction that is not shown.
          if (shown) {
            out.put(t.text);
          } else if (l.padded) {
            put_spaces_for(out, t.text);
          }
        } else if (has_integer && i < l.numerator_first &&
                   integer_index == l.integer_places) {
          // Between the integer part and the numerator.
          if (shown && integer_shown) {
            out.put(t.text);
          } else if ((shown || l.padded) && (integer_shown || numerator_padded)) {
            put_spaces_for(out, t.text);
          }
        } else {
          out.put(t.text);
        }
        break;
      case TokenKind::Digit:
        if (i < l.numerator_first) {
          const int64_t j = integer_index++;
          put_right_aligned(out, integer, t.letter, j, l.integer_places, section.thousands);
        } else if (i <= l.numerator_last) {
          const int64_t j = numerator_index++;
          if (shown && fraction.denominator != 0) {
            if (numerator.size() == 0 && j == l.numerator_places - 1) {
              out.put('0');
            } else {
              put_right_aligned(out, numerator, t.letter, j, l.numerator_places, false);
            }
          } else if (t.letter == '0') {
            out.put('0');
          } else if (t.letter == '?') {
            out.put(' ');
          }
        } else if (i >= l.denominator_first && i <= l.denominator_last) {
          // Left-aligned; a zero fraction under 0 placeholders reads 0/1.
          const int64_t k = denominator_index++;
          if (shown && k < denominator.size()) {
            out.put(denominator.at(k));
          } else if (t.letter == '0') {
            const bool last = k == l.denominator_places - 1;
            out.put(last && denominator.size() == 0 ? '1' : '0');
          } else if (t.letter == '?') {
            out.put(' ');
          }
        } else if (t.letter != '#') {
          out.put(t.letter == '0' ? '0' : ' ');
        }
        break;
      case TokenKind::FractionBar:
        if (shown) {
          out.put('/');
        } else if (l.padded) {
          out.put(' ');
        }
        break;
      case TokenKind::Denominator: {
        const WholeDigits fixed(static_cast<double>(t.count));
        for (int64_t p = 0; p < fixed.size(); ++p) out.put(shown ? fixed.at(p) : ' ');
        break;
      }
      case TokenKind::Percent: out.put('%'); break;
      case TokenKind::Fill:
        if (fill_at == kNoFill) fill_at = out.written();
        break;
      default: break;
    }
  }
}

}  // namespace lumacel::format_detail
