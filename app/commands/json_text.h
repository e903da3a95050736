// JSON to and from text without exceptions and without deep recursion:
// parsing refuses nesting deeper than kMaxJsonNesting before it starts, so
// no later recursive operation on the value can exhaust the stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_reply.h"

namespace lumacel::host {

inline constexpr int kMaxJsonNesting = 32;

// The value, or nothing for invalid or too deeply nested text.
std::optional<Json> parse_json_bounded(std::string_view text);

// Compact JSON text; invalid UTF-8 in strings is replaced, never thrown.
std::string json_text(const Json& value);

}  // namespace lumacel::host
