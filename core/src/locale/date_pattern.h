// The user's short-date pattern, the one locale-dependent piece of number
// formatting: built-in format ids 14 (short date) and 22 (short date and
// time) show dates the way the user's regional settings do. Everything else
// (separators, month and day names) is fixed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "locale/locale_source.h"

namespace lumacel {

// The pattern used whenever the settings cannot be used.
inline constexpr std::string_view kFallbackDatePattern = "yyyy-mm-dd";

// The date pattern a source's settings give: a non-Gregorian calendar, a
// missing or unconvertible picture all give yyyy-mm-dd.
std::string date_pattern_from(const LocaleSource& source);

// The date pattern of this process's user, computed on the first call
// (concurrent first callers wait for one computation) and kept for the life
// of the process.
const std::string& locale_date_pattern();

// For format codes reported by the spreadsheet application itself: exactly
// m/d/yyyy gives date_pattern, exactly m/d/yyyy h:mm gives date_pattern and
// " h:mm"; any other code gives nothing (it is used as it came).
std::optional<std::string> localize_excel_format(std::string_view code,
                                                 std::string_view date_pattern);

// The same with this process's date pattern.
std::optional<std::string> localize_excel_format(std::string_view code);

}  // namespace lumacel
