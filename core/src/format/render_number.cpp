#include "format/render_number.h"

#include <cmath>

#include "format/general_form.h"
#include "format/section_renderers.h"

namespace lumacel {

namespace {

bool has_exponent(const FormatSection& section) {
  for (const auto& t : section.tokens) {
    if (t.kind == TokenKind::Exponent) return true;
  }
  return false;
}

bool has_nonzero_digit(std::string_view text) {
  for (char c : text) {
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

}  // namespace

void append_number(std::string& out, const NumberFormat& format, double value, bool date1904) {
  const size_t count = format.sections.size();
  if (!std::isfinite(value) || count == 0) {
    append_general(out, value);
    return;
  }
  // One section serves every value by magnitude; with more, positives take
  // the first, negatives the second (their literals carry the sign) and
  // zero the third when there is one.
  size_t chosen = 0;
  double v = value;
  if (count == 1) {
    v = std::fabs(value);
  } else if (value < 0) {
    chosen = 1;
    v = -value;
  } else if (value == 0 && count == 3) {
    chosen = 2;
  }
  const FormatSection& section = format.sections[chosen];
  const size_t start = out.size();
  if (section.is_date) {
    format_detail::append_date_section(out, section, value, v, date1904);
  } else if (has_exponent(section)) {
    format_detail::append_exponent_section(out, section, v);
  } else {
    format_detail::append_plain_section(out, section, v);
  }
  // A lone section shows the sign itself, but only when something other
  // than zeros is shown: -0.001 in 0.00 reads 0.00.
  if (count == 1 && value < 0 &&
      has_nonzero_digit(std::string_view(out).substr(start))) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '-');
  }
}

std::string render_number(const NumberFormat& format, double value, bool date1904) {
  std::string out;
  append_number(out, format, value, date1904);
  return out;
}

}  // namespace lumacel
