// Builds ZIP packages in memory for tests: workbook fixtures from (name,
// content) pairs, and damaged archives through per-entry and per-archive
// fault knobs.
//
//   ZipWriter w;
//   w.add("xl/workbook.xml", workbook_xml);               // deflated
//   w.add("mimetype", "abc", Compression::Store);
//   w.add("xl/styles.xml", styles).crc32 = 0xDEADBEEF;    // a wrong CRC
//   std::string bytes = w.finish();
//   TempFile file(bytes);                                  // support/temp_file.h
//
// Entries are written in the order added, each as local header + data, then
// the central directory and the end record(s). A truncated archive is
// finish().substr(0, n).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumacel::testing {

enum class Compression { Store, Deflate };

// One entry as it will be written. Every optional field is a fault: when set,
// the archive declares that value (in the local header and the directory)
// instead of the true one, while the data stays as it was.
struct ZipEntrySpec {
  std::string name;
  std::string content;
  Compression compression = Compression::Deflate;

  std::optional<uint32_t> crc32;
  std::optional<uint64_t> uncompressed_size;
  std::optional<uint64_t> compressed_size;
  std::optional<uint16_t> method;               // e.g. 14 over deflated data
  std::optional<uint64_t> local_header_offset;  // in the directory only
  std::optional<std::string> data;              // these bytes replace the (compressed) data
  uint16_t extra_flags = 0;                     // OR-ed into the flags; 0x0001 is "encrypted"
  bool bad_local_signature = false;
  // Flag bit 3 set, zeros in the local header's CRC and sizes, and a data
  // descriptor after the data, as streaming writers do. Not a fault.
  bool data_descriptor = false;
};

struct ZipOptions {
  // 64-bit sizes and offsets through ZIP64 extra fields on every entry, and
  // a ZIP64 end record and locator before a saturated classic end record.
  bool zip64 = false;
  std::string comment;
  // Faults of the end record (and of the ZIP64 end record when zip64).
  uint16_t disk_number = 0;  // nonzero marks a multi-disk archive
  std::optional<uint64_t> directory_offset;
  std::optional<uint64_t> directory_size;
  std::optional<uint64_t> entry_count;
};

class ZipWriter {
 public:
  ZipWriter() = default;
  explicit ZipWriter(ZipOptions options) : options_(std::move(options)) {}

  ZipOptions& options() { return options_; }

  // Adds an entry and returns its spec to set fault knobs on; the reference
  // stays valid for the writer's lifetime.
  ZipEntrySpec& add(std::string name, std::string_view content,
                    Compression compression = Compression::Deflate);

  // The whole archive. May be called again after changing knobs.
  std::string finish() const;

 private:
  ZipOptions options_;
  std::deque<ZipEntrySpec> entries_;
};

// An archive of deflated entries, in the order given.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries,
                     Compression compression = Compression::Deflate);

// Raw deflate (no zlib or gzip wrapper) of data, through ISA-L.
std::string deflate_raw(std::string_view data);

// The CRC-32 that ZIP records for data.
uint32_t zip_crc32(std::string_view data);

}  // namespace lumacel::testing
