// The system's long date and long time, which the codes [$-F800] (long date)
// and [$-F400] (long time) stand for: the application shows a cell with
// such a code in the reader's regional long date or time, whatever pattern
// follows the tag. On this platform they come from ICU's full date and
// medium time patterns for the locale LC_TIME names, turned into format
// codes; month and day names stay English, as everywhere in rendering.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "format/format_table.h"

namespace lumacel {

// A format code for an ICU date or time pattern: y, M/L, d, E/c, h, H/k, m,
// s, a and 'quoted text'; other text is kept as literal text. Nothing for
// a pattern with any other field (eras, zones, week numbers...) or whose
// code holds no date or time.
std::optional<std::string> icu_pattern_to_code(std::string_view pattern);

// The long date and long time codes of a locale ("de_DE.UTF-8", "en_US");
// nothing for the C and POSIX locales and when ICU has no usable pattern.
std::optional<std::string> long_date_code_for(std::string_view locale_name);
std::optional<std::string> long_time_code_for(std::string_view locale_name);

// The same for this process's user (LC_ALL, LC_TIME, LANG), computed once.
const std::optional<std::string>& locale_long_date_code();
const std::optional<std::string>& locale_long_time_code();

// Both, as the format table takes them (empty where there is none).
SystemPatterns locale_system_patterns();

}  // namespace lumacel
