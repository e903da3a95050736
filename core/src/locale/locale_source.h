// Where the user's regional date settings come from. The date pattern logic
// asks only these two questions, so each platform supplies its own source
// (the Windows locale functions there, the C library's LC_TIME elsewhere).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace lumacel {

class LocaleSource {
 public:
  virtual ~LocaleSource() = default;

  // The calendar type in the Windows locale's numbering ("1" and "2" are the
  // Gregorian calendars), UTF-8; nothing when it cannot be read or decoded.
  virtual std::optional<std::string> calendar_type() const = 0;

  // The short-date picture in Windows picture letters (d, M, y, text in
  // apostrophes), UTF-8; nothing when it cannot be read or decoded.
  virtual std::optional<std::string> short_date_picture() const = 0;
};

// The source of the platform this program runs on, for the user's settings.
std::unique_ptr<LocaleSource> platform_locale_source();

}  // namespace lumacel
