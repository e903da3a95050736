/*
 * Makes a positional read all or nothing by comparing the count read_at reports with the size of
 * out.
 */
#include "zip/file_reads.h"

namespace lumacel::zip {

Result<void, std::string> read_exact(const FileHandle& file, uint64_t offset,
                                     std::span<uint8_t> out) {
  auto got = file.read_at(offset, out);
  if (!got) return fail("read failed: " + got.error());
  if (*got != out.size()) return fail(std::string("unexpected end of file"));
  return {};
}

}  // namespace lumacel::zip
