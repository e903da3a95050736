// Text comparison rules shared by every query that matches cell texts
// against what the user typed: white space trimmed the Unicode way, case
// folded with the full Unicode lower-case mapping (so "STRASSE" finds
// "strasse" and "İ" lowers to two code points), and "does it hold letters".
#pragma once

#include <string>
#include <string_view>

namespace lumacel {

// text without Unicode white space (White_Space property) at either end.
// A malformed byte counts as a non-space character.
std::string_view trim_unicode_space(std::string_view text);

// Replaces out with text lower-cased by the full Unicode mapping. ASCII text
// (the common case) is mapped byte by byte without calling into ICU.
void fold_case_into(std::string_view text, std::string& out);
std::string fold_case(std::string_view text);

// The query form of a typed text: trimmed, then lower-cased.
std::string query_form(std::string_view typed);

// True when text holds a letter: A to Z, a to z, or a character from U+00AA
// up that Unicode calls alphabetic.
bool has_letters(std::string_view text);

// Writes text to out (text.size() bytes) with A to Z lower-cased and every
// other byte as it is: the full mapping for ASCII text, eight bytes a step.
void lower_ascii(std::string_view text, char* out);

// True when every byte is below 0x80.
bool is_ascii(std::string_view text);

}  // namespace lumacel
