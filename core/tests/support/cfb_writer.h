// Builds small compound files in memory (version 3 with 512-byte sectors or
// version 4 with 4096-byte sectors), with a fixed layout that tests can patch
// to damage on purpose:
//
//   FAT sectors, DIFAT sectors, directory sectors, mini FAT sectors,
//   the mini stream, then each regular stream's sectors, in that order.
//
// Streams shorter than 4096 bytes go to the mini stream, the rest to regular
// sectors. The root's children are linked as a chain of right siblings:
// entry 1 is the root's child, entry i's right sibling is entry i + 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumacel::testing {

struct CfbStream {
  std::string name;  // ASCII
  std::string bytes;
};

struct CfbOptions {
  // At least this many FAT sectors (more than 109 needs DIFAT sectors).
  uint32_t min_fat_sectors = 1;
  uint16_t version = 3;  // 3 or 4
};

struct CfbImage {
  std::string bytes;
  uint32_t sector_size = 512;
  uint32_t fat_first = 0, fat_count = 0;
  uint32_t difat_first = 0, difat_count = 0;
  uint32_t directory_first = 0, directory_count = 0;
  uint32_t mini_fat_first = 0, mini_fat_count = 0;
  uint32_t mini_stream_first = 0, mini_stream_count = 0;
  // Per stream, its first sector (regular) or first mini sector (mini).
  std::vector<uint32_t> stream_start;

  uint64_t sector_offset(uint32_t sector) const { return uint64_t{sector_size} * (sector + 1); }
  uint64_t fat_entry_offset(uint32_t sector) const;
  uint64_t mini_fat_entry_offset(uint32_t mini_sector) const;
  // Directory entry id (0 is the root; stream i is entry i + 1).
  uint64_t entry_offset(uint32_t id) const;

  void put_u16(uint64_t offset, uint16_t value);
  void put_u32(uint64_t offset, uint32_t value);
  void put_u64(uint64_t offset, uint64_t value);
};

// Directory entry field offsets, for patching.
inline constexpr uint64_t kEntryType = 66;
inline constexpr uint64_t kEntryLeft = 68;
inline constexpr uint64_t kEntryRight = 72;
inline constexpr uint64_t kEntryChild = 76;
inline constexpr uint64_t kEntryStart = 116;
inline constexpr uint64_t kEntrySize = 120;

CfbImage write_cfb(const std::vector<CfbStream>& streams, const CfbOptions& options = {});

}  // namespace lumacel::testing
