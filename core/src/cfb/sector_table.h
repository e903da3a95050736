// The file's sectors and the FAT that chains them, loaded through the DIFAT
// (the header's 109 entries, then the DIFAT sector chain).
//
// Sector n lies at byte (n + 1) * sector_size. The file holds sector_count()
// sectors, a partial last one included; every sector number met anywhere is
// checked against that count, and only the FAT entries of sectors the file
// holds are kept, so memory stays a small fraction of the file's size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cfb/byte_source.h"
#include "cfb/header.h"
#include "util/result.h"

namespace lumacel::cfb {

class SectorTable {
 public:
  static Result<SectorTable, std::string> load(const ByteSource& source, const Header& header);

  uint32_t sector_size() const { return sector_size_; }
  uint32_t sector_count() const { return sector_count_; }
  uint64_t sector_offset(uint32_t sector) const {
    return (static_cast<uint64_t>(sector) + 1) * sector_size_;
  }

  // The sectors of the chain from start (see follow_chain).
  Result<std::vector<uint32_t>, std::string> chain(uint32_t start,
                                                   std::optional<uint32_t> length) const;

  // Fills out with the contents of sectors, in order; out.size() is at most
  // sectors.size() * sector_size(). Runs of adjacent sectors are read at once.
  // A sector that the file ends inside of is refused.
  Result<void, std::string> read_sectors(const ByteSource& source,
                                         std::span<const uint32_t> sectors,
                                         std::span<uint8_t> out) const;

 private:
  uint32_t sector_size_ = 0;
  uint32_t sector_count_ = 0;
  std::vector<uint32_t> fat_;
};

// Sectors needed to hold size bytes in sectors of sector_size bytes.
inline uint64_t sectors_for(uint64_t size, uint32_t sector_size) {
  return size / sector_size + (size % sector_size != 0 ? 1 : 0);
}

}  // namespace lumacel::cfb
