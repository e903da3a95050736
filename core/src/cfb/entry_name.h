// Directory entry names: UTF-16 in the file, UTF-8 at our interface, compared
// without regard to letter case as compound files do (both sides upper-cased
// code point by code point with Unicode's simple case mapping).
#pragma once

#include <string>
#include <string_view>

namespace lumacel::cfb {

// The name as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string name_to_utf8(std::u16string_view name);

// True when the stored name and the wanted UTF-8 name are equal once both
// are upper-cased. A wanted name that is not valid UTF-8 matches nothing.
bool names_match(std::u16string_view stored, std::string_view wanted);

}  // namespace lumacel::cfb
