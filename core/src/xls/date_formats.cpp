/*
 * Decides for each XF whether its number format shows dates. The flags come from the workbook's
 * own code for the format id where there is one, else from the built-in id ranges. A code goes to
 * the format parser first, and the letter scan runs only when the parser gives no result.
 */
#include "xls/date_formats.h"

#include "format/format_parser.h"

namespace lumacel::xls {
namespace {

bool is_date_letter(char c) {
  switch (c) {
    case 'y': case 'Y': case 'm': case 'M': case 'd': case 'D':
    case 'h': case 'H': case 's': case 'S':
      return true;
    default:
      return false;
  }
}

// Date letters outside "quoted text", \escapes, _x and *x pairs and
// [brackets] (an elapsed-time bracket such as [h] counts as a date letter).
bool scan_for_date_letters(std::string_view code) {
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const size_t close = code.find('"', i + 1);
      // An unclosed quote makes the rest literal text, and no date letter came before it, so the
      // answer is no.
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // Steps over the character that belongs to this one, so the d in \d is not counted; at the
      // end of the code the loop simply stops.
      ++i;
    } else if (c == '[') {
      const size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                              inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S')) {
        return true;
      }
      i = close;
    } else if (is_date_letter(c)) {
      // "General" holds none of these letters; "e" of E+ is not one either.
      return true;
    }
  }
  return false;
}

}  // namespace

bool is_builtin_date_id(uint32_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

bool is_date_code(std::string_view code) {
  if (auto parsed = parse_format(code)) return parsed->has_date_section();
  return scan_for_date_letters(code);
}

std::vector<bool> date_flags(const std::vector<uint16_t>& xf_format_ids,
                             const std::map<uint16_t, std::string>& codes) {
  // Many XFs share a format id, so each distinct id is judged once and its code parsed once.
  std::map<uint16_t, bool> by_id;
  std::vector<bool> flags;
  flags.reserve(xf_format_ids.size());
  for (uint16_t id : xf_format_ids) {
    auto known = by_id.find(id);
    if (known == by_id.end()) {
      auto code = codes.find(id);
      const bool is_date =
          code != codes.end() ? is_date_code(code->second) : is_builtin_date_id(id);
      known = by_id.emplace(id, is_date).first;
    }
    flags.push_back(known->second);
  }
  return flags;
}

}  // namespace lumacel::xls
