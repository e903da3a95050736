/*
 * Checks the fixed fields of the header and copies out the sector numbers and counts from which
 * the sector table and the directory are loaded. The first field that fails ends the parse with
 * its own error text.
 */
#include "cfb/header.h"

#include <algorithm>

#include "util/little_endian.h"

namespace lumacel::cfb {

Result<Header, std::string> parse_header(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) {
    return fail(std::string("file too short for a compound file header"));
  }
  if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return fail(std::string("not a compound file (bad signature)"));
  }
  Header header;
  header.major_version = load_u16(bytes, 26);
  if (header.major_version != 3 && header.major_version != 4) {
    return fail("unsupported compound file version " + std::to_string(header.major_version));
  }
  // In the file the mark is the bytes FE FF, which read as 0xFFFE in little-endian order.
  if (load_u16(bytes, 28) != 0xFFFE) return fail(std::string("bad byte order mark"));
  const uint16_t sector_shift = load_u16(bytes, 30);
  if (sector_shift != 9 && sector_shift != 12) {
    return fail("bad sector shift " + std::to_string(sector_shift));
  }
  // Shift 9 gives 512 and shift 12 gives 4096, so later divisions by the sector size never meet
  // zero.
  header.sector_size = uint32_t{1} << sector_shift;
  const uint16_t mini_sector_shift = load_u16(bytes, 32);
  if (mini_sector_shift != 6) {
    return fail("bad mini sector shift " + std::to_string(mini_sector_shift));
  }
  const uint32_t cutoff = load_u32(bytes, 56);
  if (cutoff != kMiniStreamCutoff) return fail("bad mini stream cutoff " + std::to_string(cutoff));

  header.fat_sector_count = load_u32(bytes, 44);
  header.first_directory_sector = load_u32(bytes, 48);
  header.first_mini_fat_sector = load_u32(bytes, 60);
  header.mini_fat_sector_count = load_u32(bytes, 64);
  header.first_difat_sector = load_u32(bytes, 68);
  header.difat_sector_count = load_u32(bytes, 72);
  // The last entry, number 108, takes bytes 508 to 511 and so ends exactly at the size checked at
  // the top.
  for (size_t i = 0; i < kHeaderDifatEntries; ++i) header.difat[i] = load_u32(bytes, 76 + 4 * i);
  return header;
}

}  // namespace lumacel::cfb
