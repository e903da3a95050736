/*
 * Loads the whole directory chain into an array and finds which entries belong to the root
 * storage. An entry's position in the array is its id, so unused entries keep their place and the
 * tree's links index the array directly. Entry 0 must prove to be the root before its child link
 * is walked.
 */
#include "cfb/directory.h"

#include <algorithm>

#include "util/little_endian.h"

namespace lumacel::cfb {

namespace {

constexpr size_t kNameBytes = 64;

// For "Workbook" the stored length is 18 bytes, or 9 units; the NUL in the ninth ends the name
// after 8.
std::u16string parse_name(std::span<const uint8_t> bytes) {
  // The stored length counts bytes including the terminating NUL; damaged
  // files give any value, so the name ends at the first NUL or at 32 units.
  const size_t length_units = std::min<size_t>(load_u16(bytes, kNameBytes) / 2, kNameBytes / 2);
  std::u16string name;
  for (size_t i = 0; i < length_units; ++i) {
    const auto unit = static_cast<char16_t>(load_u16(bytes, 2 * i));
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

// Keeps its own stack, so a deep tree in a damaged file cannot exhaust the call stack. Storages
// are collected along with streams, but their child links are not followed, which leaves their
// contents out.
Result<std::vector<uint32_t>, std::string> walk_root_tree(
    const std::vector<DirectoryEntry>& entries) {
  std::vector<uint32_t> found;
  std::vector<bool> visited(entries.size(), false);
  // Marks the root itself, so a link back to entry 0 counts as a loop.
  visited[0] = true;
  std::vector<uint32_t> pending = {entries[0].child};
  while (!pending.empty()) {
    const uint32_t id = pending.back();
    pending.pop_back();
    // Must come before the range check, which would refuse the "no entry" mark as a bad link.
    if (id == kNoStream) continue;
    if (id >= entries.size()) {
      return fail("directory links to entry " + std::to_string(id) + " of " +
                  std::to_string(entries.size()));
    }
    if (visited[id]) return fail("directory tree loops at entry " + std::to_string(id));
    visited[id] = true;
    const DirectoryEntry& entry = entries[id];
    if (entry.type != static_cast<uint8_t>(EntryType::Storage) &&
        entry.type != static_cast<uint8_t>(EntryType::Stream)) {
      return fail("directory entry " + std::to_string(id) + " has type " +
                  std::to_string(entry.type) + " inside the root storage");
    }
    found.push_back(id);
    pending.push_back(entry.left);
    pending.push_back(entry.right);
  }
  // The stack yields ids in traversal order; sorting gives the ascending order that makes the
  // lowest id win when names repeat.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// bytes must hold a full entry: the last field read covers offsets 120 to 127.
DirectoryEntry parse_entry(std::span<const uint8_t> bytes, uint16_t major_version) {
  DirectoryEntry entry;
  entry.name = parse_name(bytes);
  entry.type = bytes[66];
  entry.left = load_u32(bytes, 68);
  entry.right = load_u32(bytes, 72);
  entry.child = load_u32(bytes, 76);
  entry.start_sector = load_u32(bytes, 116);
  entry.size = load_u64(bytes, 120);
  // A stored size of 0x100000200 becomes 0x200, that is 512 bytes.
  if (major_version == 3) entry.size &= 0xFFFFFFFFu;
  return entry;
}

Result<Directory, std::string> load_directory(const ByteSource& source, const Header& header,
                                              const SectorTable& table) {
  auto sectors = table.chain(header.first_directory_sector, std::nullopt);
  if (!sectors) return fail("directory: " + std::move(sectors).error());
  // A chain that starts with the end mark is empty but not an error to chain(). Refusing it here
  // guarantees that entries[0] exists below.
  if (sectors->empty()) return fail(std::string("directory is empty"));
  std::vector<uint8_t> bytes(sectors->size() * size_t{table.sector_size()});
  if (auto read = table.read_sectors(source, *sectors, bytes); !read) {
    return fail("directory: " + std::move(read).error());
  }
  Directory directory;
  const size_t count = bytes.size() / kDirectoryEntrySize;
  directory.entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const auto slice = std::span<const uint8_t>(bytes).subspan(i * kDirectoryEntrySize,
                                                               kDirectoryEntrySize);
    directory.entries.push_back(parse_entry(slice, header.major_version));
  }
  if (directory.entries[0].type != static_cast<uint8_t>(EntryType::Root)) {
    return fail(std::string("first directory entry is not the root storage"));
  }
  auto children = walk_root_tree(directory.entries);
  if (!children) return fail(std::move(children).error());
  directory.root_children = std::move(children).value();
  return directory;
}

}  // namespace lumacel::cfb
