#include "locale/time_locale_name.h"

#include <cstdlib>

namespace lumacel {

std::string environment_time_locale() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

bool is_c_locale(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

}  // namespace lumacel
