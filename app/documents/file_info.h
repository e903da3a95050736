// A file's size and last-write time as the file commands report them, and the
// conversion of file times to milliseconds since 1970.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_reply.h"

namespace lumacel::host {

struct FileInfo {
  uint64_t size = 0;
  // 100-ns ticks since 1601-01-01 UTC; absent for times before 1601.
  std::optional<uint64_t> modified_ticks;
};

// Metadata of path, links followed; nothing when it cannot be read.
std::optional<FileInfo> stat_file(const std::string& path);

// Whole milliseconds since 1970 for ticks strictly after 1970-01-01 00:00 UTC;
// nothing for earlier (or absent) times.
std::optional<uint64_t> ticks_to_unix_ms(std::optional<uint64_t> ticks);

// The system clock now, in milliseconds since 1970.
uint64_t now_unix_ms();

// {size, modified_ms} as stat_path answers it.
Json file_info_json(const FileInfo& info);

}  // namespace lumacel::host
