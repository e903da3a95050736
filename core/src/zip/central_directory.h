// Parses the central directory's file headers into entries, resolving the
// ZIP64 extra field where a 32-bit size or offset is saturated.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/result.h"
#include "zip/zip_archive.h"

namespace lumacel::zip {

// Reads exactly entry_count headers from the start of directory. Bytes after
// the last header are ignored. Names are kept exactly as stored.
Result<std::vector<Entry>, std::string> parse_central_directory(std::span<const uint8_t> directory,
                                                                uint64_t entry_count);

}  // namespace lumacel::zip
