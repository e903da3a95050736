// The user's short-date settings from the C library: LC_TIME's date format
// (nl_langinfo D_FMT), with its strftime fields translated into Windows
// picture letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "locale/locale_source.h"

namespace lumacel {

// Translates a strftime date format into a Windows date picture: %d to dd,
// %e to d, %m to MM, %y to yy, %Y to yyyy, %% to a percent sign, other text
// kept (in apostrophes when it holds letters). Nothing for any other field
// (%b, %a, %x, era and alternative-digit forms...).
std::optional<std::string> translate_strftime_date(std::string_view format);

class PosixLocaleSource final : public LocaleSource {
 public:
  // locale_name as for newlocale; empty means the user's environment
  // (LC_ALL, LC_TIME, LANG). The process locale is neither read nor changed.
  explicit PosixLocaleSource(std::string locale_name = "") : name_(std::move(locale_name)) {}

  // Always "1": the C library's locales use the Gregorian calendar.
  std::optional<std::string> calendar_type() const override;
  // Nothing for the C and POSIX locales (they carry no user preference),
  // for a locale that is not installed, for a date format in a character set
  // other than UTF-8 or ASCII, and for one that cannot be translated.
  std::optional<std::string> short_date_picture() const override;

 private:
  std::string name_;
};

}  // namespace lumacel
