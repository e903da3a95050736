// The number-format codes the spreadsheet application implies for the
// built-in format ids (a style may name an id without defining its code).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumacel {

// The built-in code of a format id, or nothing for ids without one. Ids 14
// and 22 give m/d/yyyy and m/d/yyyy h:mm; format tables replace those two
// by the user's date pattern.
std::optional<std::string_view> builtin_format_code(uint32_t id);

}  // namespace lumacel
