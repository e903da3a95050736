// Which number formats show a value as a date or time. A legacy workbook's
// cells carry an XF (cell style) index; the XF names a format id, and the
// id is either one of the built-in ids or defined by a FORMAT record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumacel::xls {

// Built-in ids the application shows as dates or times: 14-22, 45-47 and
// the East Asian date ids 27-36 and 50-58.
bool is_builtin_date_id(uint32_t id);

// Whether a format code shows dates or times: a code the format parser takes
// decides by its date section; for a code it does not take (a text section
// "@", a locale tag, a condition), the code is scanned for date letters
// outside quoted text, escapes and brackets.
bool is_date_code(std::string_view code);

// One flag per XF: the XF's format is a date format. A code the workbook
// defines for an id wins over the built-in meaning of that id.
std::vector<bool> date_flags(const std::vector<uint16_t>& xf_format_ids,
                             const std::map<uint16_t, std::string>& codes);

}  // namespace lumacel::xls
