// Opening archives from bytes and reading entries whole, for the ZIP tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/file_handle.h"
#include "support/temp_file.h"
#include "util/result.h"
#include "zip/zip_archive.h"

namespace lumacel::zip::testing {

// Opens path as an archive; "io: " marks a failure to open the file itself.
inline Result<Archive, std::string> open_path(const std::string& path) {
  auto handle = FileHandle::open(path);
  if (!handle) return fail("io: " + handle.error());
  auto identity = handle->identity();
  if (!identity) return fail("io: " + identity.error());
  auto file = std::make_shared<const FileHandle>(std::move(handle).value());
  return Archive::open(std::move(file), identity->size);
}

// An archive over a temporary file holding bytes; the file lives as long as
// this object.
struct ZipOnDisk {
  explicit ZipOnDisk(std::string_view bytes)
      : file(bytes, ".zip"), archive(open_path(file.path())) {}

  lumacel::testing::TempFile file;
  Result<Archive, std::string> archive;
};

// Reads the reader to its end in chunks of chunk_size bytes.
inline Result<std::string, std::string> read_all(EntryReader& reader, size_t chunk_size = 8192) {
  std::string out;
  std::string chunk(chunk_size, '\0');
  for (;;) {
    auto n = reader.read({reinterpret_cast<uint8_t*>(chunk.data()), chunk.size()});
    if (!n) return fail(std::move(n).error());
    if (*n == 0) return out;
    out.append(chunk, 0, *n);
  }
}

// Opens the entry by name and reads it whole.
inline Result<std::string, std::string> read_entry(const Archive& archive, std::string_view name,
                                                   size_t chunk_size = 8192) {
  auto reader = archive.open_entry(name);
  if (!reader) return fail(std::move(reader).error());
  return read_all(*reader, chunk_size);
}

}  // namespace lumacel::zip::testing
