#include "format/decimal_digits.h"
#include "format/section_renderers.h"
#include "format/text_sink.h"

namespace lumacel::format_detail {

namespace {

// Where the section's parts sit around its first Exponent token X.
struct ExponentLayout {
  size_t exponent_at = 0;      // X
  size_t point_at = 0;         // the first '.' before X, or X when none
  int64_t integer_places = 0;  // o, at least 1
  int64_t fraction_places = 0; // F
  size_t exponent_places = 0;  // W, at least 1
  bool plus = false;
};

ExponentLayout layout_of(const FormatSection& section) {
  ExponentLayout l;
  const auto& tokens = section.tokens;
  while (l.exponent_at < tokens.size() && tokens[l.exponent_at].kind != TokenKind::Exponent) {
    ++l.exponent_at;
  }
  l.point_at = l.exponent_at;
  for (size_t i = 0; i < l.exponent_at; ++i) {
    if (tokens[i].kind == TokenKind::DecimalPoint) {
      l.point_at = i;
      break;
    }
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Digit) continue;
    if (i < l.point_at) {
      ++l.integer_places;
    } else if (i < l.exponent_at) {
      ++l.fraction_places;
    } else {
      ++l.exponent_places;
    }
  }
  if (l.integer_places == 0) l.integer_places = 1;
  if (l.exponent_places == 0) l.exponent_places = 1;
  if (l.exponent_at < tokens.size()) l.plus = tokens[l.exponent_at].plus;
  return l;
}

// Rounds toward minus infinity.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

void append_literals(TextSink& out, const FormatSection& section, size_t from, size_t to) {
  for (size_t i = from; i < to && i < section.tokens.size(); ++i) {
    if (section.tokens[i].kind == TokenKind::Literal) out.put(section.tokens[i].text);
  }
}

}  // namespace

void append_exponent_section(std::string& text, const FormatSection& section, double v) {
  TextSink out(text);
  const ExponentLayout l = layout_of(section);
  const DecimalDigits d = decimal_digits(v);
  const int64_t o = l.integer_places;
  // With o integer places the exponent is a multiple of o (engineering
  // notation for ##0.0E+0).
  int64_t power = d.is_zero() ? 0 : o * floor_div(d.exponent, o);
  FixedPoint r = round_to_fixed(d, -power, l.fraction_places);
  if (r.integer_length() > o) {  // rounding carried into a new digit
    power += o;
    r = round_to_fixed(d, -power, l.fraction_places);
  }

  append_literals(out, section, 0, l.point_at);
  const int64_t len = r.integer_length();
  if (len == 0) out.put('0');
  for (int64_t p = 0; p < len; ++p) out.put_digit(r.integer_digit(p));
  if (l.fraction_places > 0) {
    out.put('.');
    for (int64_t k = 0; k < l.fraction_places; ++k) {
      out.put_digit(r.fraction_digit(k));
    }
  }
  out.put('E');
  if (power < 0) {
    out.put('-');
  } else if (l.plus) {
    out.put('+');
  }
  out.put_padded(static_cast<uint64_t>(power < 0 ? -power : power), l.exponent_places);
  append_literals(out, section, l.exponent_at + 1, section.tokens.size());
}

}  // namespace lumacel::format_detail
