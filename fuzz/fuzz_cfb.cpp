// Opens the input as a compound file held in memory, lists the root storage
// and reads every stream whole (or to its first error).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cfb/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size > 0) bytes.assign(data, data + size);
  auto file = lumacel::cfb::CompoundFile::open_bytes(std::move(bytes));
  if (!file) return 0;
  for (const auto& stream : file->list_streams()) {
    // Two streams may share a name; reading by name finds the first.
    (void)file->has_stream(stream.name);
    (void)file->read_stream(stream.name);
  }
  (void)file->has_stream("EncryptionInfo");
  return 0;
}
