// A Compound File Binary Format reader (the container of .xls workbooks,
// Word 97 documents and encrypted OOXML packages): streams of the root
// storage, listed and read whole by name.
//
// open() reads the header, the FAT (through the DIFAT) and the directory;
// streams are read on request, from regular sectors or from the mini stream.
// Every malformed input is refused with an error text: a damaged header,
// sector numbers outside the file, sector chains that loop or end early,
// directory trees that loop or link outside the directory, streams larger
// than their chains. Every walk is bounded by the number of sectors the file
// holds, and nothing is allocated beyond a small multiple of the file's size.
// Reads are positional and const, so one CompoundFile may serve several
// threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cfb/byte_source.h"
#include "cfb/directory.h"
#include "cfb/header.h"
#include "cfb/sector_table.h"
#include "io/file_handle.h"
#include "util/result.h"

namespace lumacel::cfb {

struct StreamInfo {
  std::string name;  // UTF-8
  uint64_t size = 0;
};

class CompoundFile {
 public:
  // file_size is the size of the file when it was opened; nothing past it is
  // read.
  static Result<CompoundFile, std::string> open(std::shared_ptr<const FileHandle> file,
                                                uint64_t file_size);
  // A compound file held in memory.
  static Result<CompoundFile, std::string> open_bytes(std::vector<uint8_t> bytes);
  static Result<CompoundFile, std::string> open_source(std::shared_ptr<const ByteSource> source);

  uint16_t major_version() const { return header_.major_version; }

  // The streams of the root storage (not its sub-storages), in directory
  // order.
  std::vector<StreamInfo> list_streams() const;

  // Names are compared without regard to letter case: "WORKBOOK" finds
  // "Workbook"; a leading '/' (the root's path) is allowed: "/Workbook".
  // When two streams share a name, the first in directory order is the one
  // found.
  bool has_stream(std::string_view name) const;
  Result<std::vector<uint8_t>, std::string> read_stream(std::string_view name) const;

 private:
  CompoundFile(std::shared_ptr<const ByteSource> source, Header header, SectorTable table,
               Directory directory);

  const DirectoryEntry* find_stream(std::string_view name) const;
  Result<std::vector<uint8_t>, std::string> read_regular(const DirectoryEntry& entry) const;
  Result<std::vector<uint8_t>, std::string> read_mini(const DirectoryEntry& entry) const;
  Result<std::vector<uint32_t>, std::string> load_mini_fat(uint32_t mini_sector_count) const;

  std::shared_ptr<const ByteSource> source_;
  Header header_;
  SectorTable table_;
  Directory directory_;
};

}  // namespace lumacel::cfb
