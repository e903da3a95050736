// Exact positional reads for the ZIP reader: a read that comes back short
// means the file ended (or shrank) under us, which is an error here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "io/file_handle.h"
#include "util/result.h"

namespace lumacel::zip {

// Fills out from offset, or fails with "read failed: ..." or
// "unexpected end of file".
Result<void, std::string> read_exact(const FileHandle& file, uint64_t offset,
                                     std::span<uint8_t> out);

}  // namespace lumacel::zip
