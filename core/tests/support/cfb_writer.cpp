/*
 * Builds the image in two passes. The first counts the sectors of each region, grows the FAT until
 * it covers everything, and records where each region starts in the CfbImage. The second allocates
 * the zeroed bytes once and fills in header, DIFAT, FAT, mini FAT, contents and directory through
 * the put and offset methods. Those methods read the recorded starts, so the layout has to be
 * settled before the first write; tests can use the same methods later to patch the image.
 */
#include "support/cfb_writer.h"

#include <algorithm>
#include <cassert>

namespace lumacel::testing {

namespace {

constexpr uint32_t kMini = 64;
constexpr uint32_t kCutoff = 4096;
// Reserved table values, not sector numbers: end of a chain, unused, and sectors that hold the FAT
// or the DIFAT.
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatMark = 0xFFFFFFFD;
constexpr uint32_t kDifatMark = 0xFFFFFFFC;

// Rounds up, so 65 bytes in units of 64 take 2; zero bytes take 0 units.
uint32_t ceil_div(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

// 4095 bytes is still mini, 4096 is regular. An empty stream counts as mini too.
bool is_mini(const CfbStream& stream) { return stream.bytes.size() < kCutoff; }

// Writes the chain first, first + 1, ..., first + count - 1 into the FAT.
void link_run(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
  // With first 5 and count 3, entries 5 and 6 get 6 and 7, and entry 7 gets kEnd. A count of 0
  // writes nothing.
  for (uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : kEnd;
}

}  // namespace

// Relies on the FAT sectors being contiguous. With 512-byte sectors, sector 130 is described in
// the second FAT sector (130 / 128 = 1) at slot 2, 8 bytes in.
uint64_t CfbImage::fat_entry_offset(uint32_t sector) const {
  const uint32_t per_sector = sector_size / 4;
  return sector_offset(fat_first + sector / per_sector) + 4ull * (sector % per_sector);
}

// Takes a number that counts 64-byte units of the mini stream, not a sector of the file.
uint64_t CfbImage::mini_fat_entry_offset(uint32_t mini_sector) const {
  const uint32_t per_sector = sector_size / 4;
  return sector_offset(mini_fat_first + mini_sector / per_sector) +
         4ull * (mini_sector % per_sector);
}

// Entries are 128 bytes, four to a 512-byte sector: id 5 lies in the second directory sector, 128
// bytes in.
uint64_t CfbImage::entry_offset(uint32_t id) const {
  const uint32_t per_sector = sector_size / 128;
  return sector_offset(directory_first + id / per_sector) + 128ull * (id % per_sector);
}

// Little-endian, low byte first; at() throws if the offset lies past the image.
void CfbImage::put_u16(uint64_t offset, uint16_t value) {
  for (int i = 0; i < 2; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

void CfbImage::put_u32(uint64_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

void CfbImage::put_u64(uint64_t offset, uint64_t value) {
  put_u32(offset, static_cast<uint32_t>(value));
  put_u32(offset + 4, static_cast<uint32_t>(value >> 32));
}

CfbImage write_cfb(const std::vector<CfbStream>& streams, const CfbOptions& options) {
  CfbImage image;
  assert(options.version == 3 || options.version == 4);
  image.sector_size = options.version == 3 ? 512 : 4096;
  const uint32_t sector_size = image.sector_size;
  const uint32_t per_sector = sector_size / 4;
  // Mini stream: each mini stream's mini sectors, back to back.
  uint32_t mini_sectors = 0;
  for (const auto& stream : streams) {
    if (is_mini(stream)) {
      // Streams of 100 and 10 bytes start at mini sectors 0 and 2. An empty one has no sector to
      // point to and does not advance the count.
      image.stream_start.push_back(stream.bytes.empty() ? kEnd : mini_sectors);
      mini_sectors += ceil_div(stream.bytes.size(), kMini);
    } else {
      // The placeholder keeps stream_start indexed like streams.
      image.stream_start.push_back(0);  // set below
    }
  }
  // One more entry than streams, for the root.
  image.directory_count = ceil_div(streams.size() + 1, sector_size / 128);
  image.mini_fat_count = ceil_div(mini_sectors, per_sector);
  image.mini_stream_count = ceil_div(uint64_t{mini_sectors} * kMini, sector_size);
  uint32_t data_sectors = image.directory_count + image.mini_fat_count + image.mini_stream_count;
  for (const auto& stream : streams) {
    if (!is_mini(stream)) data_sectors += ceil_div(stream.bytes.size(), sector_size);
  }
  // Enough FAT sectors to describe themselves, the DIFAT and the data.
  uint32_t fat_count = std::max<uint32_t>(options.min_fat_sectors, 1);
  // The header lists the first 109 FAT sectors. A DIFAT sector lists one fewer than it has slots,
  // as its last slot links onward: 110 FAT sectors need one, 237 need two in version 3.
  auto difat_for = [&](uint32_t fats) {
    return fats > 109 ? ceil_div(fats - 109, per_sector - 1) : 0;
  };
  // Each added FAT sector needs an entry itself and may call for another DIFAT sector, so the test
  // is repeated. In version 3, 128 data sectors need 129 entries with one FAT sector, which holds
  // 128, so a second is added.
  while (uint64_t{fat_count} * per_sector < fat_count + difat_for(fat_count) + data_sectors) {
    ++fat_count;
  }
  image.fat_first = 0;
  image.fat_count = fat_count;
  image.difat_first = fat_count;
  image.difat_count = difat_for(fat_count);
  image.directory_first = image.difat_first + image.difat_count;
  image.mini_fat_first = image.directory_first + image.directory_count;
  image.mini_stream_first = image.mini_fat_first + image.mini_fat_count;
  uint32_t next = image.mini_stream_first + image.mini_stream_count;
  // data_sectors includes three regions that already lie before next; taking them off leaves just
  // the regular streams.
  const uint32_t total = next + data_sectors - image.directory_count - image.mini_fat_count -
                         image.mini_stream_count;

  // Entries beyond the last sector of the file stay free.
  std::vector<uint32_t> fat(uint64_t{fat_count} * per_sector, kFree);
  for (uint32_t i = 0; i < fat_count; ++i) fat[image.fat_first + i] = kFatMark;
  for (uint32_t i = 0; i < image.difat_count; ++i) fat[image.difat_first + i] = kDifatMark;
  link_run(fat, image.directory_first, image.directory_count);
  link_run(fat, image.mini_fat_first, image.mini_fat_count);
  link_run(fat, image.mini_stream_first, image.mini_stream_count);
  for (size_t s = 0; s < streams.size(); ++s) {
    if (is_mini(streams[s])) continue;
    const uint32_t count = ceil_div(streams[s].bytes.size(), sector_size);
    image.stream_start[s] = next;
    link_run(fat, next, count);
    next += count;
  }
  // The image is sized from total, so the sectors handed out must end exactly there.
  assert(next == total);

  // Sector 0 starts one sector into the file, after the header, so this offset is also the length
  // of the whole file.
  image.bytes.assign(image.sector_offset(total), '\0');
  // Header.
  const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  std::copy(signature, signature + 8, image.bytes.begin());
  image.put_u16(24, 0x3E);
  image.put_u16(26, options.version);
  image.put_u16(28, 0xFFFE);
  // Sizes are stored as powers of two: 2^9 is 512, 2^12 is 4096, and 2^6 below is the 64-byte mini
  // sector.
  image.put_u16(30, options.version == 3 ? 9 : 12);
  image.put_u16(32, 6);
  // Version 3 leaves this count zero.
  if (options.version == 4) image.put_u32(40, image.directory_count);
  image.put_u32(44, fat_count);
  image.put_u32(48, image.directory_first);
  image.put_u32(56, kCutoff);
  image.put_u32(60, image.mini_fat_count ? image.mini_fat_first : kEnd);
  image.put_u32(64, image.mini_fat_count);
  image.put_u32(68, image.difat_count ? image.difat_first : kEnd);
  image.put_u32(72, image.difat_count);
  for (uint32_t i = 0; i < 109; ++i) {
    image.put_u32(76 + 4 * i, i < fat_count ? image.fat_first + i : kFree);
  }
  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  for (uint32_t d = 0; d < image.difat_count; ++d) {
    const uint64_t base = image.sector_offset(image.difat_first + d);
    for (uint32_t j = 0; j < per_sector - 1; ++j) {
      // Continues after the header's 109 numbers: the second DIFAT sector begins at index 109 +
      // 127 = 236 in version 3.
      const uint32_t index = 109 + d * (per_sector - 1) + j;
      image.put_u32(base + 4 * j, index < fat_count ? image.fat_first + index : kFree);
    }
    image.put_u32(base + 4 * (per_sector - 1),
                  d + 1 < image.difat_count ? image.difat_first + d + 1 : kEnd);
  }
  // FAT.
  for (size_t i = 0; i < fat.size(); ++i) {
    image.put_u32(image.sector_offset(image.fat_first) + 4 * i, fat[i]);
  }
  // Mini FAT and stream contents.
  std::vector<uint32_t> mini_fat(uint64_t{image.mini_fat_count} * per_sector, kFree);
  for (size_t s = 0; s < streams.size(); ++s) {
    const auto& data = streams[s].bytes;
    // The start of an empty stream is kEnd, which must not be turned into an offset.
    if (data.empty()) continue;
    if (is_mini(streams[s])) {
      const uint32_t first = image.stream_start[s];
      // This chain goes into the mini FAT, in mini sector numbers, while the FAT chains the
      // sectors that carry the mini stream.
      link_run(mini_fat, first, ceil_div(data.size(), kMini));
      const uint64_t at =
          image.sector_offset(image.mini_stream_first) + uint64_t{first} * kMini;
      std::copy(data.begin(), data.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      const uint64_t at = image.sector_offset(image.stream_start[s]);
      std::copy(data.begin(), data.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  for (size_t i = 0; i < mini_fat.size(); ++i) {
    image.put_u32(image.sector_offset(image.mini_fat_first) + 4 * i, mini_fat[i]);
  }
  // Directory: unused slots stay zero (unallocated) with no-stream links.
  for (uint32_t id = 0; id < image.directory_count * (sector_size / 128); ++id) {
    const uint64_t at = image.entry_offset(id);
    image.put_u32(at + kEntryLeft, kFree);
    image.put_u32(at + kEntryRight, kFree);
    image.put_u32(at + kEntryChild, kFree);
  }
  auto put_entry = [&](uint32_t id, const std::string& name, uint8_t type, uint32_t start,
                       uint64_t size) {
    const uint64_t at = image.entry_offset(id);
    for (size_t i = 0; i < name.size(); ++i) {
      image.put_u16(at + 2 * i, static_cast<uint8_t>(name[i]));
    }
    // The length is in bytes and includes the terminating zero: "Root Entry" gives 22. The field
    // has 64 bytes, so a name may have at most 31 characters.
    image.put_u16(at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
    image.bytes.at(at + kEntryType) = static_cast<char>(type);
    image.bytes.at(at + 67) = 1;  // black
    image.put_u32(at + kEntryStart, start);
    image.put_u64(at + kEntrySize, size);
  };
  // The root's start and size describe the mini stream; the size counts whole mini sectors,
  // padding included.
  put_entry(0, "Root Entry", 5, image.mini_stream_count ? image.mini_stream_first : kEnd,
            uint64_t{mini_sectors} * kMini);
  if (!streams.empty()) image.put_u32(image.entry_offset(0) + kEntryChild, 1);
  for (uint32_t s = 0; s < streams.size(); ++s) {
    const uint32_t id = s + 1;
    put_entry(id, streams[s].name, 2, streams[s].bytes.empty() ? kEnd : image.stream_start[s],
              streams[s].bytes.size());
    if (s + 1 < streams.size()) image.put_u32(image.entry_offset(id) + kEntryRight, id + 1);
  }
  return image;
}

}  // namespace lumacel::testing
