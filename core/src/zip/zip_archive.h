// ZIP archive reader: the central directory (with ZIP64), local headers, and
// stored or deflated entries streamed through ISA-L's inflate.
//
// Everything malformed is refused with an error text (callers add "zip: "):
// multi-disk archives, encrypted entries, unsupported methods, a directory or
// local header that points outside the file, an entry that inflates to more
// (or less) than its declared size, a CRC mismatch. Memory use is bounded by
// the directory size and one read buffer per open entry, whatever the input.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_handle.h"
#include "util/result.h"

namespace lumacel::zip {

struct Entry {
  std::string name;  // exactly as stored
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;
  uint32_t crc32 = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint16_t flags = 0;
};

// Streams one entry's uncompressed bytes. Reads with positional reads on the
// archive's file, so several readers (and threads) may share one archive.
class EntryReader {
 public:
  EntryReader(EntryReader&&) noexcept;
  EntryReader& operator=(EntryReader&&) noexcept;
  ~EntryReader();

  // Fills out with up to out.size() bytes; returns 0 only at the end of the
  // entry (or for an empty out). The size and CRC checks run on the call that
  // delivers the last byte, so that call fails when they do. Once it has
  // failed, every later call fails too.
  Result<size_t, std::string> read(std::span<uint8_t> out);

  uint64_t uncompressed_size() const;

  struct Impl;
  explicit EntryReader(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

class Archive {
 public:
  // Parses the end records and the central directory of file.
  static Result<Archive, std::string> open(std::shared_ptr<const FileHandle> file,
                                           uint64_t file_size);

  const std::vector<Entry>& entries() const { return entries_; }

  // The entry stored under exactly this name (the last one when a name
  // repeats), or nullptr.
  const Entry* find(std::string_view exact_name) const;

  Result<EntryReader, std::string> open_entry(std::string_view exact_name) const;
  Result<EntryReader, std::string> open_entry(const Entry& entry) const;

 private:
  std::shared_ptr<const FileHandle> file_;
  uint64_t file_size_ = 0;
  std::vector<Entry> entries_;
  // Indices into entries_ sorted by name, equal names in directory order.
  std::vector<size_t> by_name_;
};

}  // namespace lumacel::zip
