// A cheap test run once per style and search: could any number shown in this
// format contain the query? When not, the search skips rendering every
// number of that style.
#pragma once

#include <string_view>

#include "format/number_format.h"

namespace lumacel {

// query is the search text already lower-cased (full Unicode mapping).
// format is null for the General form (no format, or an unsupported one).
// False means no text of that format can contain the query; true that one
// may.
bool could_contain(const NumberFormat* format, std::string_view query);

}  // namespace lumacel
