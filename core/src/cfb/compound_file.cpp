/*
 * Opens a compound file and reads whole streams of its root storage by name. Opening has a fixed
 * order: the header gives the sector size, the sector table is built from the header, and the
 * directory is read through the table. A read looks the name up among the root's children, then
 * goes by size: below the cutoff through the mini FAT and the mini stream, otherwise straight
 * through the FAT. The mini FAT is loaded anew for each small stream, so the const methods have no
 * cache to guard.
 */
#include "cfb/compound_file.h"

#include <algorithm>
#include <utility>

#include "cfb/chain.h"
#include "cfb/entry_name.h"
#include "util/little_endian.h"

namespace lumacel::cfb {

namespace {

bool is_stream(const DirectoryEntry& entry) {
  return entry.type == static_cast<uint8_t>(EntryType::Stream);
}

std::string stream_error(const DirectoryEntry& entry, const std::string& what) {
  return "stream " + name_to_utf8(entry.name) + ": " + what;
}

}  // namespace

CompoundFile::CompoundFile(std::shared_ptr<const ByteSource> source, Header header,
                           SectorTable table, Directory directory)
    : source_(std::move(source)),
      header_(header),
      table_(std::move(table)),
      directory_(std::move(directory)) {}

Result<CompoundFile, std::string> CompoundFile::open(std::shared_ptr<const FileHandle> file,
                                                     uint64_t file_size) {
  return open_source(file_source(std::move(file), file_size));
}

Result<CompoundFile, std::string> CompoundFile::open_bytes(std::vector<uint8_t> bytes) {
  return open_source(memory_source(std::move(bytes)));
}

Result<CompoundFile, std::string> CompoundFile::open_source(
    std::shared_ptr<const ByteSource> source) {
  std::vector<uint8_t> header_bytes(kHeaderSize);
  auto got = source->read_at(0, header_bytes);
  if (!got) return fail(std::move(got).error());
  // A short read shrinks the buffer to what arrived, so parse_header sees the true length and
  // refuses a file under 512 bytes.
  header_bytes.resize(got.value());
  auto header = parse_header(header_bytes);
  if (!header) return fail(std::move(header).error());
  auto table = SectorTable::load(*source, *header);
  if (!table) return fail(std::move(table).error());
  auto directory = load_directory(*source, *header, *table);
  if (!directory) return fail(std::move(directory).error());
  return CompoundFile(std::move(source), *header, std::move(table).value(),
                      std::move(directory).value());
}

std::vector<StreamInfo> CompoundFile::list_streams() const {
  std::vector<StreamInfo> streams;
  for (const uint32_t id : directory_.root_children) {
    const DirectoryEntry& entry = directory_.entries[id];
    if (is_stream(entry)) streams.push_back({name_to_utf8(entry.name), entry.size});
  }
  return streams;
}

// The result points into directory_.entries, so it must not outlive this object. A null result
// means that no stream matched, even if a storage has that name.
const DirectoryEntry* CompoundFile::find_stream(std::string_view name) const {
  // Entry names cannot hold '/', so a leading one can only name the root.
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  for (const uint32_t id : directory_.root_children) {
    const DirectoryEntry& entry = directory_.entries[id];
    if (is_stream(entry) && names_match(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool CompoundFile::has_stream(std::string_view name) const {
  return find_stream(name) != nullptr;
}

Result<std::vector<uint8_t>, std::string> CompoundFile::read_stream(std::string_view name) const {
  const DirectoryEntry* entry = find_stream(name);
  if (entry == nullptr) return fail("no stream named " + std::string(name));
  // An empty stream returns before its start_sector is looked at, so that field may hold anything.
  if (entry->size == 0) return std::vector<uint8_t>{};
  if (entry->size < kMiniStreamCutoff) return read_mini(*entry);
  return read_regular(*entry);
}

Result<std::vector<uint8_t>, std::string> CompoundFile::read_regular(
    const DirectoryEntry& entry) const {
  // Checked before allocating: the chain must fit in the file.
  const uint64_t needed = sectors_for(entry.size, table_.sector_size());
  // Compared in 64 bits before the narrowing below: past this test, needed is at most the sector
  // count and the cast keeps its value.
  if (needed > table_.sector_count()) {
    return fail(stream_error(entry, std::to_string(entry.size) + " bytes cannot fit in the file"));
  }
  auto sectors = table_.chain(entry.start_sector, static_cast<uint32_t>(needed));
  if (!sectors) return fail(stream_error(entry, sectors.error()));
  std::vector<uint8_t> bytes(static_cast<size_t>(entry.size));
  if (auto read = table_.read_sectors(*source_, *sectors, bytes); !read) {
    return fail(stream_error(entry, read.error()));
  }
  return bytes;
}

// Reads the mini FAT as an array of 32-bit links, at most mini_sector_count of them. The chain is
// followed to its end mark, so the sector count given in the header plays no part.
Result<std::vector<uint32_t>, std::string> CompoundFile::load_mini_fat(
    uint32_t mini_sector_count) const {
  auto sectors = table_.chain(header_.first_mini_fat_sector, std::nullopt);
  if (!sectors) return fail("mini FAT: " + std::move(sectors).error());
  // Entries past the end of the mini stream can never be used: skip them.
  const uint32_t per_sector = table_.sector_size() / 4;
  // With 512-byte sectors, a chain of 2 sectors offers 256 entries; if the mini stream has 100
  // mini sectors, 100 entries are kept and 1 sector is read.
  const uint64_t entries =
      std::min<uint64_t>(uint64_t{sectors->size()} * per_sector, mini_sector_count);
  // This can only shrink the list, since entries is at most what the listed sectors hold.
  sectors->resize(static_cast<size_t>(sectors_for(entries, per_sector)));
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * 4);
  if (auto read = table_.read_sectors(*source_, *sectors, bytes); !read) {
    return fail("mini FAT: " + std::move(read).error());
  }
  std::vector<uint32_t> mini_fat(static_cast<size_t>(entries));
  for (size_t i = 0; i < mini_fat.size(); ++i) mini_fat[i] = load_u32(bytes, 4 * i);
  return mini_fat;
}

// Needs two translations: the mini FAT chain gives the stream's mini sectors, and the root entry's
// FAT chain maps each of those to a place in the file. Mini sector numbers count from the start of
// the mini stream, not of the file.
Result<std::vector<uint8_t>, std::string> CompoundFile::read_mini(
    const DirectoryEntry& entry) const {
  // The mini stream is the root entry's own regular stream.
  const DirectoryEntry& root = directory_.entries[0];
  const uint64_t root_sectors_needed = sectors_for(root.size, table_.sector_size());
  if (root_sectors_needed > table_.sector_count()) {
    return fail(stream_error(entry, "the mini stream cannot fit in the file"));
  }
  auto root_sectors = table_.chain(root.start_sector, static_cast<uint32_t>(root_sectors_needed));
  if (!root_sectors) return fail(stream_error(entry, "mini stream: " + root_sectors.error()));
  // Below 2^32 since the mini stream fits in the file's sectors.
  const auto mini_sector_count = static_cast<uint32_t>(std::min<uint64_t>(
      sectors_for(root.size, kMiniSectorSize), uint64_t{kMaxRegularSector} + 1));
  auto mini_fat = load_mini_fat(mini_sector_count);
  if (!mini_fat) return fail(stream_error(entry, mini_fat.error()));
  const auto needed = static_cast<uint32_t>(sectors_for(entry.size, kMiniSectorSize));
  // The stream's start_sector is a mini sector number here, so it is followed in the mini FAT and
  // checked against the mini sector count.
  auto minis = follow_chain(*mini_fat, mini_sector_count, entry.start_sector, needed);
  if (!minis) return fail(stream_error(entry, "mini " + minis.error()));

  std::vector<uint8_t> bytes(static_cast<size_t>(entry.size));
  const uint32_t sector_size = table_.sector_size();
  for (size_t k = 0; k < minis->size(); ++k) {
    const uint64_t from = uint64_t{(*minis)[k]} * kMiniSectorSize;
    // The last piece may be short: a 100-byte stream takes 64 bytes from its first mini sector and
    // 36 from its second.
    const size_t count = std::min<size_t>(kMiniSectorSize, bytes.size() - k * kMiniSectorSize);
    // The last mini sector may lie only partly inside the mini stream, so the bytes wanted are
    // checked, not just the number. This also keeps the index into root_sectors in range.
    if (from + count > root.size) {
      return fail(stream_error(entry, "mini sector past the end of the mini stream"));
    }
    // A mini sector never straddles two sectors, since 64 divides both 512 and 4096. With 512-byte
    // sectors, mini sector 10 starts at byte 640: index 1 in root_sectors, 128 bytes in.
    const uint32_t sector = (*root_sectors)[static_cast<size_t>(from / sector_size)];
    const uint64_t offset = table_.sector_offset(sector) + from % sector_size;
    auto got = source_->read_at(offset, std::span<uint8_t>(bytes).subspan(k * kMiniSectorSize,
                                                                          count));
    if (!got) return fail(stream_error(entry, got.error()));
    // The sector count includes a partial last sector, so a sector number in range can still give
    // a short read.
    if (got.value() < count) {
      return fail(stream_error(entry, "sector " + std::to_string(sector) +
                                          " lies past the end of the file"));
    }
  }
  return bytes;
}

}  // namespace lumacel::cfb
