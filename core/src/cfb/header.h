// The compound file header: the first 512 bytes of the file.
//
// parse_header accepts version 3 (512-byte sectors) and version 4
// (4096-byte sectors), little-endian byte order, 64-byte mini sectors and the
// standard 4096-byte mini stream cutoff; anything else is a damaged or foreign
// header. Sector numbers in the header are only read here; the sector table
// checks them against the file's size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "util/result.h"

namespace lumacel::cfb {

inline constexpr size_t kHeaderSize = 512;
inline constexpr size_t kHeaderDifatEntries = 109;
inline constexpr size_t kDirectoryEntrySize = 128;
inline constexpr uint32_t kMiniSectorSize = 64;
inline constexpr uint32_t kMiniStreamCutoff = 4096;

// Special sector numbers.
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;

// "No entry" in the directory's sibling and child links.
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;

inline constexpr std::array<uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                      0xA1, 0xB1, 0x1A, 0xE1};

struct Header {
  uint16_t major_version = 0;
  uint32_t sector_size = 0;  // 512 or 4096
  uint32_t fat_sector_count = 0;
  uint32_t first_directory_sector = 0;
  uint32_t first_mini_fat_sector = 0;
  uint32_t mini_fat_sector_count = 0;
  uint32_t first_difat_sector = 0;
  uint32_t difat_sector_count = 0;
  std::array<uint32_t, kHeaderDifatEntries> difat{};
};

// bytes holds at least kHeaderSize bytes (fewer is refused).
Result<Header, std::string> parse_header(std::span<const uint8_t> bytes);

}  // namespace lumacel::cfb
