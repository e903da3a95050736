#include "format/number_plan.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "format/digit_text.h"
#include "format/general_form.h"
#include "format/serial_date.h"

namespace lumacel {

namespace {

using format_detail::digit_count;
using format_detail::divide_by_pow10;
using format_detail::kPow10;
using format_detail::write_digits;
using DateKind = NumberPlan::DateStep::Kind;

// Decimals a typed amount has at most; values with more go the general way.
constexpr int kMaxTypedDecimals = 8;
// Below this, a value scaled to kMaxTypedDecimals places stays far inside
// the doubles' exact whole numbers (see write_fixed).
constexpr double kMaxScaled = 1e14;
constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
// Integer digits a plan pads to at most ('0' placeholders before the point).
constexpr int kMaxZeros = 20;

// First serial day the application cannot show (10000-01-01 in 1900 terms).
constexpr double kFirstInvalidSerial = 2958466;
constexpr uint64_t kSecondsPerDay = 86400;

constexpr std::string_view kMonthNames[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

bool shows_nonzero_digit(std::string_view text) {
  for (const char c : text) {
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

bool add_literal(char* to, uint8_t& size, std::string_view text) {
  if (text.size() > NumberPlan::Fixed::kMaxLiteral - size) return false;
  std::memcpy(to + size, text.data(), text.size());
  size = static_cast<uint8_t>(size + text.size());
  return true;
}

// The plan of a plain section of the form literals, '#'... '0'..., an
// optional point and '0'..., literals; false for any other section.
bool plan_fixed(const FormatSection& section, NumberPlan::Fixed& f) {
  if (section.form != SectionForm::Plain || section.scale != 0 || section.has_fill) return false;
  enum class At { Prefix, Integer, Fraction, Suffix } at = At::Prefix;
  bool placeholder = false;
  for (const FormatToken& t : section.tokens) {
    switch (t.kind) {
      case TokenKind::Literal:
        if (at != At::Prefix) at = At::Suffix;
        if (!add_literal(at == At::Prefix ? f.prefix : f.suffix,
                         at == At::Prefix ? f.prefix_size : f.suffix_size, t.text)) {
          return false;
        }
        break;
      case TokenKind::Digit:
        if (at == At::Prefix) at = At::Integer;
        // The counts are checked as they grow: a code of hundreds of
        // placeholders must not wrap them round to a small number.
        if (at == At::Integer) {
          // '#' only before every '0': digits then fill the '0's from the right.
          if (t.letter == '0') {
            if (f.zeros == kMaxZeros) return false;
            ++f.zeros;
          } else if (t.letter != '#' || f.zeros != 0) {
            return false;
          }
        } else if (at == At::Fraction && t.letter == '0') {
          if (f.decimals == kMaxTypedDecimals) return false;
          ++f.decimals;
        } else {
          return false;
        }
        placeholder = true;
        break;
      case TokenKind::DecimalPoint:
        if (at != At::Prefix && at != At::Integer) return false;
        at = At::Fraction;
        f.point = true;
        placeholder = true;
        break;
      default:
        return false;
    }
  }
  if (!placeholder) return false;
  f.grouped = section.thousands;
  f.minus = section.minus;
  f.color = section.color;
  f.literal_digit = shows_nonzero_digit(std::string_view(f.prefix, f.prefix_size)) ||
                    shows_nonzero_digit(std::string_view(f.suffix, f.suffix_size));
  return true;
}

// Writes v (not negative) through a fixed section; 0 when v is not a typed
// amount this way can render exactly.
//
// The digits every rendering rounds are the value's 15 significant ones. A
// value that is the double nearest r / 10^k for a whole r below 10^14 has
// exactly the digits of r / 10^k: its scaled value r lies within a
// millionth of a whole, the test below finds it, and no other decimal of at
// most 15 digits has the same nearest double. Rounding that decimal to the
// section's places, half away from zero, is then whole-number arithmetic.
size_t write_fixed(char* buf, const NumberPlan::Fixed& f, double v, bool negative) {
  int k = kMaxTypedDecimals;
  while (k > f.decimals && v * kScales[k] >= kMaxScaled) --k;
  const double scaled = v * kScales[k];
  if (!(scaled < kMaxScaled)) return 0;
  uint64_t r = static_cast<uint64_t>(scaled + 0.5);
  if (static_cast<double>(r) / kScales[k] != v) return 0;
  if (k > f.decimals) {
    const uint64_t unit = kPow10[k - f.decimals];
    const uint64_t kept = divide_by_pow10(r, k - f.decimals);
    r = kept + (r - kept * unit >= unit / 2 ? 1 : 0);
  }
  const uint64_t integer = divide_by_pow10(r, f.decimals);
  const uint64_t fraction = r - integer * kPow10[f.decimals];

  char* p = buf;
  if (negative && (f.minus == MinusSign::Always ||
                   (f.minus == MinusSign::WhenNonZero && (r != 0 || f.literal_digit)))) {
    *p++ = '-';
  }
  std::memcpy(p, f.prefix, f.prefix_size);
  p += f.prefix_size;
  const int length = digit_count(integer);
  const int width = length > f.zeros ? length : f.zeros;
  if (!f.grouped || width <= 3) {
    p = write_digits(p, integer, width);
  } else {
    // The first group takes what the groups of three leave over.
    int group = width % 3 == 0 ? 3 : width % 3;
    for (int left = width; left > 0; left -= group, group = 3) {
      p = write_digits(p, divide_by_pow10(integer, left - group), group);
      if (left > group) *p++ = ',';
    }
  }
  if (f.point) {
    *p++ = '.';
    p = write_digits(p, fraction, f.decimals);
  }
  std::memcpy(p, f.suffix, f.suffix_size);
  p += f.suffix_size;
  return static_cast<size_t>(p - buf);
}

char* put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

std::shared_ptr<const NumberPlan> NumberPlan::make(const NumberFormat& format) {
  const auto& sections = format.sections;
  if (sections.empty() || format.conditional) return nullptr;
  auto plan = std::make_shared<NumberPlan>();
  const FormatSection& first = sections[0];

  if (sections.size() == 1 && first.form == SectionForm::Plain && first.scale == 0 &&
      first.tokens.size() == 1 && first.tokens[0].kind == TokenKind::General &&
      first.minus != MinusSign::None) {
    plan->kind_ = Kind::General;
    plan->color_ = first.color;
    return plan;
  }

  if (sections.size() == 1 && first.form == SectionForm::Date && !first.has_fill) {
    plan->kind_ = Kind::Date;
    plan->color_ = first.color;
    size_t literal_bytes = 0;
    for (const FormatToken& t : first.tokens) {
      DateStep step;
      std::string_view literal;
      switch (t.kind) {
        case TokenKind::Literal: literal = t.text; break;
        case TokenKind::DecimalPoint: literal = "."; break;
        case TokenKind::Year: step.kind = t.count <= 2 ? DateKind::Year2 : DateKind::Year4; break;
        case TokenKind::Month:
          step.kind = t.count <= 2   ? DateKind::MonthNumber
                      : t.count == 3 ? DateKind::MonthAbbrev
                      : t.count == 5 ? DateKind::MonthLetter
                                     : DateKind::MonthName;
          step.width = static_cast<uint8_t>(t.count == 2 ? 2 : 1);
          break;
        case TokenKind::Day:
          step.kind = t.count <= 2   ? DateKind::DayNumber
                      : t.count == 3 ? DateKind::DayAbbrev
                                     : DateKind::DayName;
          step.width = static_cast<uint8_t>(t.count == 2 ? 2 : 1);
          break;
        case TokenKind::Hour:
        case TokenKind::Minute:
        case TokenKind::Second:
          step.kind = t.kind == TokenKind::Hour     ? DateKind::Hour
                      : t.kind == TokenKind::Minute ? DateKind::Minute
                                                    : DateKind::Second;
          step.width = static_cast<uint8_t>(t.count >= 2 ? 2 : 1);
          break;
        case TokenKind::AmPm:
          plan->twelve_hour_ = true;
          step.kind = t.letter != 0 ? DateKind::AmPmLetter : DateKind::AmPm;
          step.width = static_cast<uint8_t>(t.letter);
          break;
        case TokenKind::General: continue;  // shows nothing in a date
        default: return nullptr;            // fractions of seconds, elapsed times
      }
      if (step.kind == DateKind::Literal) {
        if (literal.empty()) continue;
        if (literal.size() > kMaxLiterals - literal_bytes) return nullptr;
        std::memcpy(plan->literals_.data() + literal_bytes, literal.data(), literal.size());
        step.offset = static_cast<uint8_t>(literal_bytes);
        step.size = static_cast<uint8_t>(literal.size());
        literal_bytes += literal.size();
      }
      if (plan->step_count_ == kMaxSteps) return nullptr;
      plan->steps_[plan->step_count_++] = step;
    }
    return plan;
  }

  if (sections.size() > plan->fixed_.size()) return nullptr;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (!plan_fixed(sections[i], plan->fixed_[i])) return nullptr;
  }
  plan->kind_ = Kind::Fixed;
  plan->fixed_count_ = static_cast<uint8_t>(sections.size());
  return plan;
}

size_t NumberPlan::write(char* buf, double value, bool date1904, uint8_t& color) const {
  if (!std::isfinite(value)) return 0;
  switch (kind_) {
    case Kind::General:
      color = color_;
      return write_general(buf, value);
    case Kind::Date:
      color = color_;
      return value < 0 ? 0 : write_date(buf, value, date1904);
    case Kind::Fixed: {
      // The section append_number chooses: with two or more, negatives take
      // the second and zero the third.
      size_t chosen = 0;
      if (fixed_count_ >= 2 && value < 0) {
        chosen = 1;
      } else if (fixed_count_ == 3 && value == 0) {
        chosen = 2;
      }
      const Fixed& section = fixed_[chosen];
      color = section.color;
      return write_fixed(buf, section, std::fabs(value), value < 0);
    }
  }
  return 0;
}

bool NumberPlan::literals_hold_any(std::string_view bytes) const {
  const auto holds = [bytes](std::string_view literal) {
    return literal.find_first_of(bytes) != std::string_view::npos;
  };
  for (size_t i = 0; i < fixed_count_; ++i) {
    const Fixed& f = fixed_[i];
    if (holds({f.prefix, f.prefix_size}) || holds({f.suffix, f.suffix_size})) return true;
  }
  size_t literal_bytes = 0;
  for (size_t i = 0; i < step_count_; ++i) {
    if (steps_[i].kind == DateStep::Kind::Literal) literal_bytes += steps_[i].size;
  }
  return holds({literals_.data(), literal_bytes});
}

size_t NumberPlan::write_date(char* buf, double v, bool date1904) const {
  if (v >= kFirstInvalidSerial) return 0;
  // Whole seconds straight from the product; near a half second only the
  // value's 15 digits decide, and the general way works them out.
  const double product = v * static_cast<double>(kSecondsPerDay);
  const double whole = static_cast<double>(static_cast<uint64_t>(product + 0.5));
  if (!(std::fabs(product - whole) < 0.49)) return 0;
  const auto s = static_cast<uint64_t>(whole);
  const uint64_t time = s % kSecondsPerDay;
  const CalendarDate date = serial_day_to_date(static_cast<int64_t>(s / kSecondsPerDay), date1904);
  uint64_t hour = time / 3600;
  if (twelve_hour_) hour = hour % 12 == 0 ? 12 : hour % 12;
  const auto number = [](char* p, uint64_t n, int width) {
    return write_digits(p, n, n >= 10 || width == 2 ? 2 : 1);
  };
  char* p = buf;
  for (size_t i = 0; i < step_count_; ++i) {
    const DateStep& step = steps_[i];
    switch (step.kind) {
      case DateKind::Literal:
        p = put(p, std::string_view(literals_.data() + step.offset, step.size));
        break;
      case DateKind::Year2: p = write_digits(p, static_cast<uint64_t>(date.year % 100), 2); break;
      case DateKind::Year4: {
        const auto year = static_cast<uint64_t>(date.year);
        p = write_digits(p, year, digit_count(year) > 4 ? digit_count(year) : 4);
        break;
      }
      case DateKind::MonthNumber:
        p = number(p, static_cast<uint64_t>(date.month), step.width);
        break;
      case DateKind::MonthAbbrev: p = put(p, kMonthNames[date.month - 1].substr(0, 3)); break;
      case DateKind::MonthName: p = put(p, kMonthNames[date.month - 1]); break;
      case DateKind::MonthLetter: *p++ = kMonthNames[date.month - 1][0]; break;
      case DateKind::DayNumber: p = number(p, static_cast<uint64_t>(date.day), step.width); break;
      case DateKind::DayAbbrev: p = put(p, kDayNames[date.weekday].substr(0, 3)); break;
      case DateKind::DayName: p = put(p, kDayNames[date.weekday]); break;
      case DateKind::Hour: p = number(p, hour, step.width); break;
      case DateKind::Minute: p = number(p, time % 3600 / 60, step.width); break;
      case DateKind::Second: p = number(p, time % 60, step.width); break;
      case DateKind::AmPm: p = put(p, time < 43200 ? "AM" : "PM"); break;
      case DateKind::AmPmLetter: {
        const char letter = time < 43200 ? 'A' : 'P';
        *p++ = step.width == 'a' ? static_cast<char>(letter - 'A' + 'a') : letter;
        break;
      }
    }
  }
  return static_cast<size_t>(p - buf);
}

}  // namespace lumacel
