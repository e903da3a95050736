#include "zip/central_directory.h"

#include <optional>

#include "util/little_endian.h"
#include "zip/zip_format.h"

namespace lumacel::zip {

namespace {

using namespace format;

// The data of the ZIP64 extra block inside an entry's extra field, if any.
// A block whose declared size runs past the field ends the walk.
std::optional<std::span<const uint8_t>> find_zip64_block(std::span<const uint8_t> extra) {
  size_t pos = 0;
  while (extra.size() - pos >= 4) {
    const uint16_t id = load_u16(extra, pos);
    const uint16_t size = load_u16(extra, pos + 2);
    pos += 4;
    if (size > extra.size() - pos) break;
    if (id == kZip64ExtraId) return extra.subspan(pos, size);
    pos += size;
  }
  return std::nullopt;
}

// Replaces each saturated field by its 64-bit value. The block holds values
// only for the saturated fields, in this order: uncompressed size,
// compressed size, local header offset.
Result<void, std::string> apply_zip64_extra(std::span<const uint8_t> extra, Entry& entry) {
  uint64_t* const fields[] = {&entry.uncompressed_size, &entry.compressed_size,
                              &entry.local_header_offset};
  bool any_saturated = false;
  for (const uint64_t* field : fields) any_saturated |= *field == kZip64Marker32;
  if (!any_saturated) return {};

  const auto block = find_zip64_block(extra);
  if (!block) return fail(std::string("missing zip64 extra field"));
  size_t pos = 0;
  for (uint64_t* field : fields) {
    if (*field != kZip64Marker32) continue;
    if (block->size() - pos < 8) return fail(std::string("zip64 extra field too short"));
    *field = load_u64(*block, pos);
    pos += 8;
  }
  return {};
}

}  // namespace

Result<std::vector<Entry>, std::string> parse_central_directory(std::span<const uint8_t> directory,
                                                                uint64_t entry_count) {
  std::vector<Entry> entries;
  // The caller has checked entry_count against the directory size.
  entries.reserve(static_cast<size_t>(entry_count));
  size_t pos = 0;
  for (uint64_t index = 0; index < entry_count; ++index) {
    if (directory.size() - pos < kCentralHeaderSize) {
      return fail(std::string("central directory is truncated"));
    }
    const auto header = directory.subspan(pos);
    if (load_u32(header, 0) != kCentralHeaderSignature) {
      return fail(std::string("bad central directory entry"));
    }
    const size_t name_size = load_u16(header, 28);
    const size_t extra_size = load_u16(header, 30);
    const size_t comment_size = load_u16(header, 32);
    const size_t record_size = kCentralHeaderSize + name_size + extra_size + comment_size;
    if (header.size() < record_size) return fail(std::string("central directory is truncated"));

    Entry entry;
    entry.flags = load_u16(header, 8);
    entry.method = load_u16(header, 10);
    entry.crc32 = load_u32(header, 16);
    entry.compressed_size = load_u32(header, 20);
    entry.uncompressed_size = load_u32(header, 24);
    entry.local_header_offset = load_u32(header, 42);
    const auto name = header.subspan(kCentralHeaderSize, name_size);
    entry.name.assign(name.begin(), name.end());
    LUMACEL_TRY(
        apply_zip64_extra(header.subspan(kCentralHeaderSize + name_size, extra_size), entry));
    entries.push_back(std::move(entry));
    pos += record_size;
  }
  return entries;
}

}  // namespace lumacel::zip
