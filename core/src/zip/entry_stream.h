// Builds the EntryReader of an entry whose location has been checked.
#pragma once

#include <cstdint>
#include <memory>

#include "io/file_handle.h"
#include "zip/zip_archive.h"

namespace lumacel::zip {

// Compressed input is read in blocks of this size, so each inflate call
// works on a large window and the file sees few, large reads.
inline constexpr size_t kInputBlockSize = 256 * 1024;

// entry.method is stored or deflated, and for stored entries the two sizes
// are equal; data_offset + compressed_size lies inside the file.
EntryReader make_entry_reader(std::shared_ptr<const FileHandle> file, uint64_t data_offset,
                              const Entry& entry);

}  // namespace lumacel::zip
