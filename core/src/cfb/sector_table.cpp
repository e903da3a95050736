/*
 * Builds the FAT in memory and reads sectors in runs. Loading derives the sector count from the
 * source's size, lists the FAT's own sectors from the header and the DIFAT chain, then reads them
 * into one array of links. The size and count must be set first, because listing the FAT sectors
 * already calls read_sectors on the half-built table. Once loaded, chain and read_sectors change
 * nothing in it.
 */
#include "cfb/sector_table.h"

#include <algorithm>

#include "cfb/chain.h"
#include "util/little_endian.h"

namespace lumacel::cfb {

namespace {

uint32_t sectors_in_file(uint64_t file_size, uint32_t sector_size) {
  // The header takes the place of sector -1.
  if (file_size <= sector_size) return 0;
  // A partial last sector counts: a 1300-byte file with 512-byte sectors has 788 bytes after the
  // header, which makes 2 sectors.
  const uint64_t count = sectors_for(file_size - sector_size, sector_size);
  // The cap keeps the special marks at or above the sector count, so a plain range check refuses
  // them too.
  return static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t{kMaxRegularSector} + 1));
}

// The FAT's own sector numbers: the first from the header, the rest from the
// DIFAT chain. Only the first `wanted` are collected (the FAT sectors that
// cover sectors the file holds).
Result<std::vector<uint32_t>, std::string> fat_sector_list(const ByteSource& source,
                                                           const Header& header,
                                                           const SectorTable& table,
                                                           uint32_t wanted) {
  std::vector<uint32_t> list;
  list.reserve(wanted);
  auto add = [&](uint32_t sector) -> Result<void, std::string> {
    if (sector >= table.sector_count()) {
      return fail("FAT sector " + std::to_string(sector) + " lies outside the file");
    }
    list.push_back(sector);
    return {};
  };
  // Stopping at wanted keeps unused slots, which may hold the free mark, from reaching the range
  // check in add.
  for (size_t i = 0; i < kHeaderDifatEntries && list.size() < wanted; ++i) {
    LUMACEL_TRY(add(header.difat[i]));
  }
  // The last number in a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
  // sectors, not 128.
  const uint32_t per_sector = table.sector_size() / 4 - 1;
  std::vector<uint8_t> buffer(table.sector_size());
  std::vector<bool> seen(table.sector_count(), false);
  uint32_t next = header.first_difat_sector;
  while (list.size() < wanted) {
    // The end mark also lands here, being above any sector count, so one test covers both a chain
    // that ends early and a stray link.
    if (next >= table.sector_count()) {
      return fail("DIFAT chain ends after " + std::to_string(list.size()) + " of " +
                  std::to_string(wanted) + " FAT sectors");
    }
    if (seen[next]) return fail("DIFAT chain loops at sector " + std::to_string(next));
    seen[next] = true;
    const uint32_t one[] = {next};
    LUMACEL_TRY(table.read_sectors(source, one, buffer));
    for (uint32_t j = 0; j < per_sector && list.size() < wanted; ++j) {
      LUMACEL_TRY(add(load_u32(buffer, 4 * j)));
    }
    next = load_u32(buffer, 4 * per_sector);
  }
  return list;
}

}  // namespace

Result<SectorTable, std::string> SectorTable::load(const ByteSource& source,
                                                   const Header& header) {
  SectorTable table;
  table.sector_size_ = header.sector_size;
  table.sector_count_ = sectors_in_file(source.size(), header.sector_size);
  // Bounds the FAT by the file's real size before anything is allocated from the header's count.
  if (header.fat_sector_count > table.sector_count_) {
    return fail("header lists " + std::to_string(header.fat_sector_count) +
                " FAT sectors but the file holds " + std::to_string(table.sector_count_) +
                " sectors");
  }
  const uint32_t per_sector = header.sector_size / 4;
  // FAT entries past the file's last sector can never be used: skip them.
  const uint64_t entries =
      std::min<uint64_t>(uint64_t{header.fat_sector_count} * per_sector, table.sector_count_);
  // With 512-byte sectors and 2 FAT sectors listed, a file of 200 sectors cuts the 256 entries to
  // 200 and needs both; a file of 100 needs only the first.
  const auto wanted = static_cast<uint32_t>(sectors_for(entries, per_sector));
  std::vector<uint32_t> fat_sectors;
  {
    auto listed = fat_sector_list(source, header, table, wanted);
    if (!listed) return fail(std::move(listed).error());
    fat_sectors = std::move(listed).value();
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * 4);
  LUMACEL_TRY(table.read_sectors(source, fat_sectors, bytes));
  // The array may be shorter than sector_count_ when the header lists few FAT sectors, which is
  // why follow_chain tests a slot against both.
  table.fat_.resize(static_cast<size_t>(entries));
  for (size_t i = 0; i < table.fat_.size(); ++i) table.fat_[i] = load_u32(bytes, 4 * i);
  return table;
}

Result<std::vector<uint32_t>, std::string> SectorTable::chain(
    uint32_t start, std::optional<uint32_t> length) const {
  return follow_chain(fat_, sector_count_, start, length);
}

// Fills out from the sectors in the order given, joining consecutive numbers into one read: 5, 6,
// 7, 20 take two reads. out may end inside a sector, and sectors beyond what it needs are ignored.
Result<void, std::string> SectorTable::read_sectors(const ByteSource& source,
                                                    std::span<const uint32_t> sectors,
                                                    std::span<uint8_t> out) const {
  size_t done = 0;
  size_t i = 0;
  while (done < out.size() && i < sectors.size()) {
    size_t j = i + 1;
    while (j < sectors.size() && sectors[j] == sectors[j - 1] + 1) ++j;
    const size_t want = static_cast<size_t>(
        std::min<uint64_t>(uint64_t{j - i} * sector_size_, out.size() - done));
    auto got = source.read_at(sector_offset(sectors[i]), out.subspan(done, want));
    if (!got) return fail(std::move(got).error());
    if (got.value() < want) {
      // Finds the first sector cut short: if a run from sector 5 yields 700 bytes at 512 per
      // sector, 700 / 512 is 1 and sector 6 is named.
      const auto short_sector = sectors[i + got.value() / sector_size_];
      return fail("sector " + std::to_string(short_sector) + " lies past the end of the file");
    }
    done += want;
    i = j;
  }
  if (done < out.size()) return fail(std::string("too few sectors for the data asked"));
  return {};
}

}  // namespace lumacel::cfb
