/*
 * Reads the tail of the file in one go, picks the end record in it, and takes the directory's
 * offset, size and entry count from that record or from the ZIP64 one. Both paths fill the same
 * EndFields, so the range and count checks at the close of locate_directory apply to whichever
 * record was used. Callers size their buffers from the result, so those checks have to stay after
 * the choice of record.
 */
#include "zip/end_records.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "zip/file_reads.h"
#include "util/little_endian.h"
#include "zip/zip_format.h"

namespace lumacel::zip {

namespace {

using namespace format;

constexpr const char* kMultiDisk = "multi-disk archives are not supported";

// Offset of the end record inside tail, searching backwards so that the last
// record wins; a candidate must leave room for the comment it declares.
std::optional<size_t> find_end_record(std::span<const uint8_t> tail) {
  if (tail.size() < kEndRecordSize) return std::nullopt;
  // The + 1 pairs with the decrement in the condition: a 22-byte tail starts pos at 1, tests
  // offset 0 and stops, so the body never sees a wrapped pos.
  for (size_t pos = tail.size() - kEndRecordSize + 1; pos-- > 0;) {
    if (load_u32(tail, pos) != kEndRecordSignature) continue;
    const uint64_t comment_size = load_u16(tail, pos + 20);
    // Using <= accepts bytes after the comment. In a 100-byte tail, a candidate at 70 may declare
    // a comment of at most 8 bytes.
    if (pos + kEndRecordSize + comment_size <= tail.size()) return pos;
  }
  return std::nullopt;
}

struct EndFields {
  DirectoryLocation location;
  // The directory must end at or before this offset (where the end records
  // begin).
  uint64_t directory_limit = 0;
};

Result<EndFields, std::string> read_zip64_end(const FileHandle& file, uint64_t locator_offset) {
  std::array<uint8_t, kZip64LocatorSize> locator{};
  LUMACEL_TRY(read_exact(file, locator_offset, locator));
  const uint32_t record_disk = load_u32(locator, 4);
  const uint64_t record_offset = load_u64(locator, 8);
  const uint32_t disk_count = load_u32(locator, 16);
  if (record_disk != 0 || disk_count > 1) return fail(std::string(kMultiDisk));
  // The fixed part must end at or before the locator: with the locator at 1000, the record can
  // start no later than 944.
  if (!range_fits(record_offset, kZip64EndRecordSize, locator_offset)) {
    return fail(std::string("zip64 end record outside the file"));
  }

  std::array<uint8_t, kZip64EndRecordSize> record{};
  LUMACEL_TRY(read_exact(file, record_offset, record));
  if (load_u32(record, 0) != kZip64EndRecordSignature) {
    return fail(std::string("bad zip64 end record"));
  }
  const uint32_t disk = load_u32(record, 16);
  const uint32_t directory_disk = load_u32(record, 20);
  const uint64_t entries_on_disk = load_u64(record, 24);
  EndFields end;
  end.location.entry_count = load_u64(record, 32);
  end.location.size = load_u64(record, 40);
  end.location.offset = load_u64(record, 48);
  // The ZIP64 record comes before the locator and the classic record, so it sets the tighter
  // limit.
  end.directory_limit = record_offset;
  if (disk != 0 || directory_disk != 0 || entries_on_disk != end.location.entry_count) {
    return fail(std::string(kMultiDisk));
  }
  return end;
}

// Only widens the 16-bit and 32-bit fields; locate_directory checks the disk fields itself.
EndFields read_classic_end(std::span<const uint8_t> record, uint64_t record_offset) {
  EndFields end;
  end.location.entry_count = load_u16(record, 10);
  end.location.size = load_u32(record, 12);
  end.location.offset = load_u32(record, 16);
  end.directory_limit = record_offset;
  return end;
}

}  // namespace

Result<DirectoryLocation, std::string> locate_directory(const FileHandle& file,
                                                        uint64_t file_size) {
  // A file under 65557 bytes (22 + 65535) is read whole, which makes tail_offset 0.
  const uint64_t tail_size = std::min<uint64_t>(file_size, kEndRecordSize + kMaxCommentSize);
  const uint64_t tail_offset = file_size - tail_size;
  std::vector<uint8_t> tail(static_cast<size_t>(tail_size));
  LUMACEL_TRY(read_exact(file, tail_offset, tail));
  const auto found = find_end_record(tail);
  if (!found) return fail(std::string("not a zip file"));

  const auto record = std::span<const uint8_t>(tail).subspan(*found, kEndRecordSize);
  const uint64_t record_offset = tail_offset + *found;

  // A ZIP64 locator sits right before the end record; when it is there, its
  // end record holds the authoritative (64-bit) values.
  bool has_zip64 = false;
  // In an archive with no entries the end record can sit at offset 0, where subtracting the
  // locator size would wrap.
  if (record_offset >= kZip64LocatorSize) {
    std::array<uint8_t, 4> signature{};
    LUMACEL_TRY(read_exact(file, record_offset - kZip64LocatorSize, signature));
    has_zip64 = load_u32(signature, 0) == kZip64LocatorSignature;
  }

  EndFields end;
  if (has_zip64) {
    auto zip64 = read_zip64_end(file, record_offset - kZip64LocatorSize);
    if (!zip64) return fail(std::move(zip64).error());
    end = *zip64;
  } else {
    const uint16_t disk = load_u16(record, 4);
    const uint16_t directory_disk = load_u16(record, 6);
    const uint16_t entries_on_disk = load_u16(record, 8);
    end = read_classic_end(record, record_offset);
    if (disk != 0 || directory_disk != 0 || entries_on_disk != end.location.entry_count) {
      return fail(std::string(kMultiDisk));
    }
  }

  const DirectoryLocation& location = end.location;
  if (!range_fits(location.offset, location.size, end.directory_limit)) {
    return fail(std::string("central directory outside the file"));
  }
  // Dividing avoids the overflow that entry_count * 46 could hit. A size of 100 allows at most 2
  // entries.
  if (location.entry_count > location.size / kCentralHeaderSize) {
    return fail(std::string("central directory too small for its entry count"));
  }
  return location;
}

}  // namespace lumacel::zip
