/*
 * Reads the fixed 30-byte local header, then steps over the name and extra field behind it to
 * reach the data, holding each range against the file size.
 */
#include "zip/local_header.h"

#include <array>

#include "zip/file_reads.h"
#include "util/little_endian.h"
#include "zip/zip_format.h"

namespace lumacel::zip {

using namespace format;

Result<uint64_t, std::string> locate_entry_data(const FileHandle& file, uint64_t file_size,
                                                const Entry& entry) {
  if (!range_fits(entry.local_header_offset, kLocalHeaderSize, file_size)) {
    return fail(std::string("local header outside the file"));
  }
  std::array<uint8_t, kLocalHeaderSize> header{};
  LUMACEL_TRY(read_exact(file, entry.local_header_offset, header));
  if (load_u32(header, 0) != kLocalHeaderSignature) {
    return fail(std::string("bad local header"));
  }
  // Both lengths are read here because the local extra field may differ in length from the central
  // one.
  const uint64_t name_size = load_u16(header, 26);
  const uint64_t extra_size = load_u16(header, 28);
  const uint64_t data_offset =
      entry.local_header_offset + kLocalHeaderSize + name_size + extra_size;
  // The range check below would refuse this too; testing it first gives the header its own
  // message.
  if (data_offset > file_size) return fail(std::string("local header outside the file"));
  if (!range_fits(data_offset, entry.compressed_size, file_size)) {
    return fail(std::string("entry data outside the file"));
  }
  return data_offset;
}

}  // namespace lumacel::zip
