#include "format/decimal_digits.h"
#include "format/general_form.h"
#include "format/section_renderers.h"
#include "format/text_sink.h"

namespace lumacel::format_detail {

namespace {

// How the section's digit placeholders divide around its first '.'.
struct PlainLayout {
  int64_t integer_places = 0;   // N: placeholders before the first '.'
  int64_t fraction_places = 0;  // F: every placeholder after it
  int64_t percents = 0;
  bool fraction_has_hash = false;
  bool has_point = false;
};

PlainLayout layout_of(const FormatSection& section) {
  PlainLayout l;
  bool after_point = false;
  for (const auto& t : section.tokens) {
    if (t.kind == TokenKind::DecimalPoint) after_point = l.has_point = true;
    if (t.kind == TokenKind::Percent) ++l.percents;
    if (t.kind != TokenKind::Digit) continue;
    if (after_point) {
      ++l.fraction_places;
      l.fraction_has_hash |= t.letter == '#';
    } else {
      ++l.integer_places;
    }
  }
  return l;
}

// Fraction positions from `shown` on are a trailing run of zeros under '#'
// or '?' placeholders: '#' shows nothing there and '?' a space.
int64_t shown_fraction_digits(const FormatSection& section, const FixedPoint& r,
                              int64_t fraction_places) {
  int64_t k = fraction_places;
  for (auto it = section.tokens.rbegin(); it != section.tokens.rend() && k > 0; ++it) {
    if (it->kind != TokenKind::Digit) continue;
    if (r.fraction_digit(k - 1) != 0 || it->letter == '0') break;
    --k;
  }
  return k;
}

bool group_after(const FormatSection& section, int64_t digits_to_the_right) {
  return section.thousands && digits_to_the_right > 0 && digits_to_the_right % 3 == 0;
}

// Integer placeholder j (from 0) with `right` placeholders to its right:
// digits are right-aligned on the placeholders, those beyond them all appear
// at the first one, and a group separator follows every third digit from the
// right (also between 0 placeholders that show zeros).
void put_integer_place(TextSink& out, const FormatSection& section, const FixedPoint& r,
                       char placeholder, int64_t j, int64_t right) {
  const int64_t len = r.integer_length();
  if (j == 0 && len > right) {
    for (int64_t p = 0; p < len - right; ++p) {
      out.put_digit(r.integer_digit(p));
      if (group_after(section, len - 1 - p)) out.put(',');
    }
  } else if (right < len) {
    out.put_digit(r.integer_digit(len - 1 - right));
    if (group_after(section, right)) out.put(',');
  } else if (placeholder == '0') {
    out.put('0');
    if (group_after(section, right)) out.put(',');
  } else if (placeholder == '?') {
    out.put(' ');
  }
}

// A code with no placeholder before its point (.00) still shows the integer
// digits: all of them, just before the point.
void put_leading_integer(TextSink& out, const FormatSection& section, const FixedPoint& r) {
  const int64_t len = r.integer_length();
  for (int64_t p = 0; p < len; ++p) {
    out.put_digit(r.integer_digit(p));
    if (group_after(section, len - 1 - p)) out.put(',');
  }
}

}  // namespace

void append_plain_section(std::string& text, const FormatSection& section, double v,
                          size_t& fill_at) {
  TextSink out(text);
  const PlainLayout l = layout_of(section);
  const int64_t shift = 2 * l.percents - 3 * static_cast<int64_t>(section.scale);
  // The rounded digits serve only placeholders and the point; a section
  // without them (General, "Item "General, the commonest of all) never
  // needs them, and making them costs more than the General form itself.
  FixedPoint r;
  int64_t shown = 0;
  if (l.has_point || l.integer_places != 0 || l.fraction_places != 0) {
    r = round_to_fixed(decimal_digits(v), shift, l.fraction_places);
    shown = shown_fraction_digits(section, r, l.fraction_places);
  }

  int64_t integer_index = 0, fraction_index = 0;
  bool after_point = false;
  const size_t token_count = section.tokens.size();
  for (size_t ti = 0; ti < token_count; ++ti) {
    const FormatToken& t = section.tokens[ti];
    switch (t.kind) {
      case TokenKind::Literal: out.put(t.text); break;
      case TokenKind::Percent: out.put('%'); break;
      case TokenKind::General:
        out.commit(write_general(out.reserve(kMaxGeneralLength), v));
        break;
      case TokenKind::Fill:
        if (fill_at == kNoFill) fill_at = out.written();
        break;
      case TokenKind::DecimalPoint: {
        if (!after_point && l.integer_places == 0) put_leading_integer(out, section, r);
        const bool last = ti + 1 == token_count;
        const bool drop = shown == 0 && l.fraction_places > 0 && l.fraction_has_hash && last;
        if (!drop) out.put('.');
        after_point = true;
        break;
      }
      case TokenKind::Digit:
        if (!after_point) {
          const int64_t j = integer_index++;
          put_integer_place(out, section, r, t.letter, j, l.integer_places - 1 - j);
        } else if (const int64_t k = fraction_index++; k < shown) {
          out.put_digit(r.fraction_digit(k));
        } else if (t.letter == '?') {
          out.put(' ');
        }
        break;
      default: break;  // no other token reaches a plain section
    }
  }
}

}  // namespace lumacel::format_detail
