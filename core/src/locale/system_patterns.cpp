#include "locale/system_patterns.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "format/format_parser.h"
#include "locale/time_locale_name.h"

namespace lumacel {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The code of one run of a pattern letter, or nothing for a field the
// renderer cannot show.
std::optional<std::string> field_code(char letter, size_t count) {
  auto repeat = [](char c, size_t n) { return std::string(n, c); };
  switch (letter) {
    case 'y': return count == 2 ? "yy" : "yyyy";
    case 'M': case 'L': return repeat('m', std::min<size_t>(count, 5));
    case 'd': return repeat('d', std::min<size_t>(count, 2));
    case 'E': case 'c': return count >= 4 ? "dddd" : "ddd";
    case 'h': case 'H': case 'k': case 'K': return repeat('h', std::min<size_t>(count, 2));
    case 'm': return repeat('m', std::min<size_t>(count, 2));
    case 's': return repeat('s', std::min<size_t>(count, 2));
    case 'a': return "AM/PM";
    default: return std::nullopt;
  }
}

void append_literal(std::string& code, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Narrow and ordinary no-break spaces (ICU puts one before AM/PM) read
    // as the space the application shows.
    if (text.substr(i).starts_with("\u202F") || text.substr(i).starts_with("\u00A0")) {
      code += "\\ ";
      i += text.substr(i).starts_with("\u202F") ? 2 : 1;
      continue;
    }
    if (byte < 0x80) code += '\\';
    code += text[i];
  }
}

// ICU's pattern of a date or time style for a POSIX locale name.
std::optional<std::string> icu_pattern(std::string_view locale_name, bool date) {
  if (is_c_locale(locale_name)) return std::nullopt;
  std::string name(locale_name.substr(0, locale_name.find_first_of(".@")));
  const icu::Locale locale(name.c_str());
  if (locale.isBogus()) return std::nullopt;
  std::unique_ptr<icu::DateFormat> format(
      date ? icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale)
           : icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (simple == nullptr) return std::nullopt;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  std::string utf8;
  pattern.toUTF8String(utf8);
  return utf8;
}

std::optional<std::string> code_of(std::string_view locale_name, bool date) {
  auto pattern = icu_pattern(locale_name, date);
  if (!pattern) return std::nullopt;
  return icu_pattern_to_code(*pattern);
}

}  // namespace

std::optional<std::string> icu_pattern_to_code(std::string_view pattern) {
  std::string code;
  std::string literal;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      // 'text' is literal text; '' is one apostrophe, inside quotes or out.
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        literal += '\'';
        i += 2;
        continue;
      }
      size_t j = i + 1;
      for (; j < pattern.size(); ++j) {
        if (pattern[j] != '\'') {
          literal += pattern[j];
        } else if (j + 1 < pattern.size() && pattern[j + 1] == '\'') {
          literal += '\'';
          ++j;
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    if (!is_ascii_letter(c)) {
      literal += c;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    auto field = field_code(c, run);
    if (!field) return std::nullopt;
    append_literal(code, literal);
    literal.clear();
    code += *field;
    i += run;
  }
  append_literal(code, literal);
  auto parsed = parse_format(code);
  if (!parsed || !parsed->has_date_section()) return std::nullopt;
  return code;
}

std::optional<std::string> long_date_code_for(std::string_view locale_name) {
  return code_of(locale_name, true);
}

std::optional<std::string> long_time_code_for(std::string_view locale_name) {
  return code_of(locale_name, false);
}

const std::optional<std::string>& locale_long_date_code() {
  static const std::optional<std::string> code = long_date_code_for(environment_time_locale());
  return code;
}

const std::optional<std::string>& locale_long_time_code() {
  static const std::optional<std::string> code = long_time_code_for(environment_time_locale());
  return code;
}

SystemPatterns locale_system_patterns() {
  SystemPatterns patterns;
  if (const auto& date = locale_long_date_code()) patterns.long_date = *date;
  if (const auto& time = locale_long_time_code()) patterns.long_time = *time;
  return patterns;
}

}  // namespace lumacel
