// Number-format code parser. Accepts a subset of the spreadsheet format
// language; parsing is all-or-nothing: a code using anything outside the
// subset (text placeholders, fractions, conditions, A/P, unknown letters...)
// yields nothing and its values are shown in General form by the caller.
#pragma once

#include <optional>
#include <string_view>

#include "format/number_format.h"

namespace lumacel {

// Parses a code into its first three sections (further sections are ignored
// unexamined). Nothing when the code is unsupported. Pure; the code may be
// any bytes (non-ASCII text is copied into literals as it stands).
std::optional<NumberFormat> parse_format(std::string_view code);

}  // namespace lumacel
