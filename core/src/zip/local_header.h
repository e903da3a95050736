// Checks an entry's local header and finds where its data begins. Sizes and
// CRC come from the central directory, since a local header written before
// its data (data descriptor flag) holds zeros there.
#pragma once

#include <cstdint>
#include <string>

#include "io/file_handle.h"
#include "util/result.h"
#include "zip/zip_archive.h"

namespace lumacel::zip {

// Offset of the entry's first data byte. Fails unless the header has its
// signature and the header, name, extra field and compressed_size bytes of
// data all lie inside the file.
Result<uint64_t, std::string> locate_entry_data(const FileHandle& file, uint64_t file_size,
                                                const Entry& entry);

}  // namespace lumacel::zip
