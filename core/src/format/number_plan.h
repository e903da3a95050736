// Plans for the number formats nearly every number cell uses, worked out
// once per parsed format: the General section, fixed decimals (0, 0.00,
// #,##0.00, "$"#,##0;("$"#,##0) and the like) and dates and times made of
// numeric and named fields. A plan writes a value's text straight into a
// small buffer, with none of the per-value walking of tokens; it gives
// exactly the text append_number gives, and declines the values it cannot
// take that way (a value with more decimals than a typed amount has, a date
// before the first day), which then render the general way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "format/number_format.h"

namespace lumacel {

class NumberPlan {
 public:
  // Room write() needs.
  static constexpr size_t kMaxText = 256;

  // The plan of a format, or null when the format has none.
  static std::shared_ptr<const NumberPlan> make(const NumberFormat& format);

  // Writes the text of value in the planned format into buf (kMaxText
  // bytes) and answers its length, with color set to the colour of the
  // section used (as RenderMarks::color); 0 when the plan declines the value.
  size_t write(char* buf, double value, bool date1904, uint8_t& color) const;

  // Whether a text write() gives may hold any of these bytes: only its
  // literals can (digits, signs, separators and names are the rest).
  bool literals_hold_any(std::string_view bytes) const;

  // One section of digit placeholders around an optional point, between
  // literal texts: integer placeholders '#'... then '0'..., and '0' ones only
  // after the point.
  struct Fixed {
    static constexpr size_t kMaxLiteral = 16;
    uint8_t zeros = 0;     // integer digits shown at least ('0' placeholders)
    uint8_t decimals = 0;  // fraction digits shown
    bool point = false;
    bool grouped = false;
    bool literal_digit = false;  // a literal shows a digit 1-9 (for the sign)
    MinusSign minus = MinusSign::None;
    uint8_t color = 0;
    uint8_t prefix_size = 0;
    uint8_t suffix_size = 0;
    char prefix[kMaxLiteral] = {};
    char suffix[kMaxLiteral] = {};
  };

  // One field of a date plan: a literal (text taken from the plan's
  // literals) or a date or time field.
  struct DateStep {
    enum class Kind : uint8_t {
      Literal, Year2, Year4, MonthNumber, MonthAbbrev, MonthName, MonthLetter, DayNumber,
      DayAbbrev, DayName, Hour, Minute, Second, AmPm, AmPmLetter,
    };
    Kind kind = Kind::Literal;
    uint8_t width = 0;   // digits at least (numbers); the letter (AmPmLetter)
    uint8_t offset = 0;  // Literal: where its text starts in literals
    uint8_t size = 0;    // Literal: its bytes
  };

 private:
  enum class Kind : uint8_t { General, Fixed, Date };

  size_t write_date(char* buf, double v, bool date1904) const;

  static constexpr size_t kMaxSteps = 16;
  static constexpr size_t kMaxLiterals = 64;

  Kind kind_ = Kind::General;
  MinusSign general_minus_ = MinusSign::None;
  uint8_t color_ = 0;  // General and Date
  // Fixed: one to three sections, chosen as append_number chooses them.
  std::array<Fixed, 3> fixed_{};
  uint8_t fixed_count_ = 0;
  // Date: the steps in order and the literals' texts.
  std::array<DateStep, kMaxSteps> steps_{};
  uint8_t step_count_ = 0;
  bool twelve_hour_ = false;
  std::array<char, kMaxLiterals> literals_{};
};

}  // namespace lumacel
