#include "locale/date_pattern.h"

#include "locale/date_picture.h"

namespace lumacel {

std::string date_pattern_from(const LocaleSource& source) {
  const auto calendar = source.calendar_type();
  if (calendar && !calendar->empty() && *calendar != "1" && *calendar != "2") {
    return std::string(kFallbackDatePattern);  // not a Gregorian calendar
  }
  const auto picture = source.short_date_picture();
  if (picture && !picture->empty()) {
    if (auto code = convert_date_picture(*picture)) return std::move(*code);
  }
  return std::string(kFallbackDatePattern);
}

const std::string& locale_date_pattern() {
  // A function-local static: initialised once, thread-safely, on first use.
  static const std::string pattern = date_pattern_from(*platform_locale_source());
  return pattern;
}

std::optional<std::string> localize_excel_format(std::string_view code,
                                                 std::string_view date_pattern) {
  if (code == "m/d/yyyy") return std::string(date_pattern);
  if (code == "m/d/yyyy h:mm") return std::string(date_pattern) + " h:mm";
  return std::nullopt;
}

std::optional<std::string> localize_excel_format(std::string_view code) {
  return localize_excel_format(code, locale_date_pattern());
}

}  // namespace lumacel
