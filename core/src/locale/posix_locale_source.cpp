#include "locale/posix_locale_source.h"

#if !defined(_WIN32)

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "locale/time_locale_name.h"
#include "util/utf8.h"

namespace lumacel {

namespace {

bool needs_quotes(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

// Literal text of the date format as picture text. A picture cannot hold an
// apostrophe, so one is left out.
void append_literal(std::string& picture, std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c != '\'') kept += c;
  }
  if (kept.empty()) return;
  if (needs_quotes(kept)) {
    picture += '\'';
    picture += kept;
    picture += '\'';
  } else {
    picture += kept;
  }
}

// Owns a locale_t.
class LocaleHandle {
 public:
  explicit LocaleHandle(const char* name) : loc_(newlocale(LC_TIME_MASK, name, locale_t{})) {}
  LocaleHandle(const LocaleHandle&) = delete;
  LocaleHandle& operator=(const LocaleHandle&) = delete;
  ~LocaleHandle() {
    if (loc_ != locale_t{}) freelocale(loc_);
  }
  locale_t get() const { return loc_; }

 private:
  locale_t loc_;
};

}  // namespace

std::optional<std::string> translate_strftime_date(std::string_view format) {
  std::string picture;
  std::string literal;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal += format[i];
      continue;
    }
    if (i + 1 >= format.size()) return std::nullopt;
    const char field = format[++i];
    if (field == '%') {
      literal += '%';
      continue;
    }
    append_literal(picture, literal);
    literal.clear();
    switch (field) {
      case 'd': picture += "dd"; break;
      case 'e': picture += "d"; break;
      case 'm': picture += "MM"; break;
      case 'y': picture += "yy"; break;
      case 'Y': picture += "yyyy"; break;
      default: return std::nullopt;  // names, eras, %x and anything else
    }
  }
  append_literal(picture, literal);
  return picture;
}

std::optional<std::string> PosixLocaleSource::calendar_type() const { return "1"; }

std::optional<std::string> PosixLocaleSource::short_date_picture() const {
  const std::string name = name_.empty() ? environment_time_locale() : name_;
  if (is_c_locale(name)) return std::nullopt;
  const LocaleHandle loc(name.c_str());
  if (loc.get() == locale_t{}) return std::nullopt;  // not installed
  const std::string_view format = nl_langinfo_l(D_FMT, loc.get());
  const std::string_view codeset = nl_langinfo_l(CODESET, loc.get());
  // Text in another character set cannot be taken as it stands.
  const bool ascii = std::all_of(format.begin(), format.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && (codeset != "UTF-8" || !is_valid_utf8(format))) return std::nullopt;
  return translate_strftime_date(format);
}

std::unique_ptr<LocaleSource> platform_locale_source() {
  return std::make_unique<PosixLocaleSource>();
}

}  // namespace lumacel

#endif  // !defined(_WIN32)
