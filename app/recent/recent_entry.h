// One entry of the recent-files list as stored in "recent.json".
#pragma once

#include <cstdint>
#include <string>

namespace lumacel::host {

struct Recent {
  std::string path;  // as it was opened, compared byte for byte
  std::string name;  // the workbook's file name
  uint64_t size = 0;
  uint64_t opened_ms = 0;

  bool operator==(const Recent&) const = default;
};

inline constexpr size_t kMaxRecentEntries = 12;

}  // namespace lumacel::host
