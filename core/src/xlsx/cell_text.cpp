#include "xlsx/cell_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "package/text_rules.h"

namespace lumacel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// Checks the decimal grammar (digits, optional '.', optional exponent) and
// returns the power of ten of the leading significant digit, which tells an
// overflow from an underflow when the value is out of range.
std::optional<int64_t> decimal_magnitude(std::string_view body) {
  size_t i = 0;
  int64_t int_digits = 0;      // significant digits before the point
  int64_t leading_zeros = 0;   // zeros after the point before the first non-zero digit
  bool any_digit = false, nonzero_seen = false;
  while (i < body.size() && is_digit(body[i])) {
    any_digit = true;
    if (body[i] != '0' || nonzero_seen) {
      nonzero_seen = true;
      ++int_digits;
    }
    ++i;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_digit(body[i])) {
      any_digit = true;
      if (!nonzero_seen) {
        if (body[i] == '0') {
          ++leading_zeros;
        } else {
          nonzero_seen = true;
        }
      }
      ++i;
    }
  }
  if (!any_digit) return std::nullopt;
  int64_t exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    if (i == body.size()) return std::nullopt;
    while (i < body.size() && is_digit(body[i])) {
      if (exponent < 100'000'000) exponent = exponent * 10 + (body[i] - '0');
      ++i;
    }
    if (negative) exponent = -exponent;
  }
  if (i != body.size()) return std::nullopt;
  if (!nonzero_seen) return std::numeric_limits<int64_t>::min();  // zero
  return exponent + (int_digits > 0 ? int_digits : -leading_zeros);
}

}  // namespace

std::optional<double> parse_cell_number(std::string_view text) {
  if (double simple = 0; parse_plain_decimal(text, simple)) return simple;
  return parse_cell_number_beyond_plain(text);
}

std::optional<double> parse_cell_number_beyond_plain(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  if (!is_digit(body.front()) && body.front() != '.') {
    double special;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
      special = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(body, "nan")) {
      special = std::numeric_limits<double>::quiet_NaN();
    } else {
      return std::nullopt;
    }
    return negative ? -special : special;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                         std::chars_format::general);
  if (ec == std::errc() && end == body.data() + body.size()) return negative ? -value : value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // from_chars leaves the value alone when it overflows or underflows.
  const auto magnitude = decimal_magnitude(body);
  if (!magnitude) return std::nullopt;
  value = *magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

std::optional<float> parse_width(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  if (body.front() == '+') body.remove_prefix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return value;
}

std::optional<uint32_t> parse_string_index(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

ReadResult<CellRef> parse_cell_ref(std::string_view text) {
  // Fast path: letters then at most nine digits, no leading zero.
  {
    size_t i = 0;
    uint32_t col = 0;
    while (i < text.size() && i < 3 && text[i] >= 'A' && text[i] <= 'Z') {
      col = col * 26 + static_cast<uint32_t>(text[i] - 'A' + 1);
      ++i;
    }
    const size_t digits = text.size() - i;
    if (i > 0 && digits >= 1 && digits <= 9 && text[i] >= '1' && text[i] <= '9') {
      uint32_t row = 0;
      for (; i < text.size(); ++i) {
        const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(text[i]) - '0');
        if (digit > 9) break;
        row = row * 10 + digit;
      }
      if (i == text.size()) return CellRef{row - 1, col - 1};
    }
  }
  size_t letters = 0;
  while (letters < text.size() && !is_digit(text[letters])) ++letters;
  if (letters < 1 || letters > 3) return fail(ReadError::parse("bad cell reference"));
  uint32_t col = 0;
  for (size_t i = 0; i < letters; ++i) {
    const char c = text[i];
    if (c < 'A' || c > 'Z') return fail(ReadError::parse("bad cell reference"));
    col = col * 26 + static_cast<uint32_t>(c - 'A' + 1);
  }
  auto row = parse_count(text.substr(letters));
  if (!row) return fail(std::move(row).error());
  if (*row == 0) return fail(ReadError::parse("bad cell reference"));
  return CellRef{*row - 1, col - 1};
}

}  // namespace lumacel
