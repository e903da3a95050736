// Where a compound file's bytes come from: an open file or a buffer in
// memory (a decrypted package, a fuzz input). Reads are positional and const,
// so one source may serve several readers and threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/file_handle.h"
#include "util/result.h"

namespace lumacel::cfb {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Total number of bytes the source holds.
  virtual uint64_t size() const = 0;

  // Fills out with the bytes at offset; fewer only at the end of the source.
  // Errors are the system's error text.
  virtual Result<size_t, std::string> read_at(uint64_t offset, std::span<uint8_t> out) const = 0;
};

// A file of a known size, shared with whoever else reads it.
std::shared_ptr<const ByteSource> file_source(std::shared_ptr<const FileHandle> file,
                                              uint64_t file_size);

// A buffer the source owns.
std::shared_ptr<const ByteSource> memory_source(std::vector<uint8_t> bytes);

}  // namespace lumacel::cfb
