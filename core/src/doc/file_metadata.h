// A workbook file's size and last-write time as the document compares them,
// and the conversion of that time to what the window shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/file_handle.h"
#include "util/result.h"

namespace lumacel {

// Size and last-write time of the file at path now; the system's error text
// when it cannot be opened or examined.
Result<FileIdentity, std::string> read_file_identity(const std::string& path);

// 100-ns ticks since 1601 as ms since 1970, rounded down; nothing for an
// absent time or one before 1970.
std::optional<uint64_t> unix_ms_from_ticks(std::optional<uint64_t> ticks);

}  // namespace lumacel
