// Finds the central directory through the end-of-central-directory record
// (and, when present, the ZIP64 locator and end record).
#pragma once

#include <cstdint>
#include <string>

#include "io/file_handle.h"
#include "util/result.h"

namespace lumacel::zip {

struct DirectoryLocation {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t entry_count = 0;
};

// Searches the last 64 KiB + 22 bytes of the file for the end record. The
// returned directory lies inside the file, before the end records, and is
// large enough to hold entry_count minimal entries, so a caller may allocate
// size bytes and reserve entry_count entries.
Result<DirectoryLocation, std::string> locate_directory(const FileHandle& file, uint64_t file_size);

}  // namespace lumacel::zip
