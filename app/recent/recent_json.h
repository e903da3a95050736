// The text form of "recent.json": a JSON array of entries, most recent first,
// written compactly with the keys in the order path, name, size, opened_ms.
// Reading accepts the keys in any order, or an entry as a four-element array
// in that order; anything that is not such an array reads as an empty list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "recent/recent_entry.h"

namespace lumacel::host {

std::vector<Recent> parse_recent(std::string_view text);
std::string serialize_recent(const std::vector<Recent>& list);

}  // namespace lumacel::host
