// Which locale the environment selects for dates and times, the way the C
// library resolves LC_TIME: LC_ALL, then LC_TIME, then LANG, else "C".
#pragma once

#include <string>
#include <string_view>

namespace lumacel {

std::string environment_time_locale();

// "C", "POSIX", "C.UTF-8" and the empty name: no national conventions.
bool is_c_locale(std::string_view name);

}  // namespace lumacel
