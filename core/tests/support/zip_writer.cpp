/*
 * Serialises queued entry specs into one ZIP byte string held in memory. For each entry, finish()
 * picks the data bytes, settles what the headers declare with the overrides applied, and appends
 * local header, data and optional descriptor to the output, while the matching central header
 * collects in a second string. That string follows the last entry, and the end records come last
 * because they need its offset and size. ZIP64 is decided once per archive, so the writers of one
 * archive agree on field widths.
 */
#include "support/zip_writer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lumacel::testing {

namespace {

// All ones in a classic field sends the reader to the ZIP64 data for the real value.
constexpr uint32_t kSaturated32 = 0xFFFFFFFF;
constexpr uint16_t kSaturated16 = 0xFFFF;
constexpr uint16_t kVersion = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kDosTime = 0;                         // 00:00:00
// DOS dates count years from 1980 in the bits from 9 up, so 44 is 2024; month and day sit below. A
// fixed stamp keeps the time of a run out of the bytes.
constexpr uint16_t kDosDate = (44 << 9) | (1 << 5) | 1;  // 2024-01-01

// Little-endian, and bits above the low 16 are dropped without a check: 0x12345 is written as 45
// 23.
void put_u16(std::string& out, uint64_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, so the signature 0x04034b50 comes out as 50 4B 03 04, which starts with "PK".
void put_u32(std::string& out, uint64_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, (v >> 16) & 0xFFFF);
}

void put_u64(std::string& out, uint64_t v) {
  put_u32(out, v & 0xFFFFFFFF);
  put_u32(out, v >> 32);
}

// Everything the headers of one entry declare, faults applied.
struct Declared {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  // Kept at 64 bits for both formats; the classic fields narrow it when written.
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
};

void put_local_header(std::string& out, const ZipEntrySpec& spec, const Declared& d, bool zip64) {
  // A streaming writer does not know CRC and sizes when it writes the header.
  const bool deferred = spec.data_descriptor;
  // Only the local header gets zeros. The descriptor and the central header still carry the values
  // in d, so an overridden CRC shows up there.
  const uint32_t crc = deferred ? 0 : d.crc;
  const uint64_t csize = deferred ? 0 : d.compressed_size;
  const uint64_t usize = deferred ? 0 : d.uncompressed_size;
  // The bad signature differs in its first byte only and has the same length, so later offsets
  // stay right.
  put_u32(out, spec.bad_local_signature ? 0x04034b51 : 0x04034b50);
  put_u16(out, zip64 ? kVersionZip64 : kVersion);
  put_u16(out, d.flags);
  put_u16(out, d.method);
  put_u16(out, kDosTime);
  put_u16(out, kDosDate);
  put_u32(out, crc);
  put_u32(out, zip64 ? kSaturated32 : csize);
  put_u32(out, zip64 ? kSaturated32 : usize);
  put_u16(out, spec.name.size());
  // The 20 bytes are a 2-byte id, a 2-byte length and two 8-byte sizes; this must match the block
  // appended after the name.
  put_u16(out, zip64 ? 20 : 0);
  out += spec.name;
  if (zip64) {
    put_u16(out, 0x0001);
    put_u16(out, 16);
    // The ZIP64 field puts the uncompressed size first, the reverse of the classic fields above.
    put_u64(out, usize);
    put_u64(out, csize);
  }
}

// Sizes are compressed first here in both forms. The descriptor takes 16 bytes, or 24 with ZIP64,
// where the sizes widen to 8 bytes each.
void put_data_descriptor(std::string& out, const Declared& d, bool zip64) {
  put_u32(out, 0x08074b50);
  put_u32(out, d.crc);
  if (zip64) {
    put_u64(out, d.compressed_size);
    put_u64(out, d.uncompressed_size);
  } else {
    put_u32(out, d.compressed_size);
    put_u32(out, d.uncompressed_size);
  }
}

void put_central_header(std::string& out, const ZipEntrySpec& spec, const Declared& d,
                        uint64_t local_offset, bool zip64) {
  put_u32(out, 0x02014b50);
  put_u16(out, zip64 ? kVersionZip64 : kVersion);  // made by
  put_u16(out, zip64 ? kVersionZip64 : kVersion);  // needed
  put_u16(out, d.flags);
  put_u16(out, d.method);
  put_u16(out, kDosTime);
  put_u16(out, kDosDate);
  put_u32(out, d.crc);
  put_u32(out, zip64 ? kSaturated32 : d.compressed_size);
  put_u32(out, zip64 ? kSaturated32 : d.uncompressed_size);
  put_u16(out, spec.name.size());
  // 4 bytes of id and length plus three 8-byte values: the local header's two sizes and the local
  // header offset.
  put_u16(out, zip64 ? 28 : 0);
  put_u16(out, 0);  // comment
  put_u16(out, 0);  // disk
  put_u16(out, 0);  // internal attributes
  put_u32(out, 0);  // external attributes
  put_u32(out, zip64 ? kSaturated32 : local_offset);
  out += spec.name;
  if (zip64) {
    put_u16(out, 0x0001);
    put_u16(out, 24);
    put_u64(out, d.uncompressed_size);
    put_u64(out, d.compressed_size);
    put_u64(out, local_offset);
  }
}

// Must be called with the directory already in out, because the ZIP64 record's own position is
// read from out.size(). Overrides change only what is declared, not where anything lies.
void put_end_records(std::string& out, const ZipOptions& options, uint64_t entry_count,
                     uint64_t directory_offset, uint64_t directory_size) {
  const uint64_t count = options.entry_count.value_or(entry_count);
  const uint64_t offset = options.directory_offset.value_or(directory_offset);
  const uint64_t size = options.directory_size.value_or(directory_size);
  const uint16_t disk = options.disk_number;
  if (options.zip64) {
    const uint64_t record_offset = out.size();
    put_u32(out, 0x06064b50);
    // Counts what follows this field: two 2-byte versions, two 4-byte disk numbers and four 8-byte
    // values, 4 + 8 + 32 = 44.
    put_u64(out, 44);  // size of the rest of the record
    put_u16(out, kVersionZip64);
    put_u16(out, kVersionZip64);
    put_u32(out, disk);
    put_u32(out, disk);
    // Entries on this disk, then entries in total; an overridden count goes into both.
    put_u64(out, count);
    put_u64(out, count);
    put_u64(out, size);
    put_u64(out, offset);
    put_u32(out, 0x07064b50);
    put_u32(out, disk);
    // The true position, untouched by a directory_offset override, so a reader still finds the
    // ZIP64 record and meets the fault there.
    put_u64(out, record_offset);
    put_u32(out, disk + 1u);  // total number of disks
  }
  put_u32(out, 0x06054b50);
  // With ZIP64 the classic record holds no real disk, count, size or offset, so faults in those
  // show only in the ZIP64 records.
  put_u16(out, options.zip64 ? kSaturated16 : disk);
  put_u16(out, options.zip64 ? kSaturated16 : disk);
  put_u16(out, options.zip64 ? kSaturated16 : count);
  put_u16(out, options.zip64 ? kSaturated16 : count);
  put_u32(out, options.zip64 ? kSaturated32 : size);
  put_u32(out, options.zip64 ? kSaturated32 : offset);
  put_u16(out, options.comment.size());
  out += options.comment;
}

}  // namespace

ZipEntrySpec& ZipWriter::add(std::string name, std::string_view content, Compression compression) {
  ZipEntrySpec& spec = entries_.emplace_back();
  spec.name = std::move(name);
  // Copied, so the caller's view need not outlive the call.
  spec.content = std::string(content);
  spec.compression = compression;
  return spec;
}

std::string ZipWriter::finish() const {
  const bool zip64 = options_.zip64;
  std::string out;
  std::string directory;
  for (const ZipEntrySpec& spec : entries_) {
    const bool deflate = spec.compression == Compression::Deflate;
    // Replacement data is written as it is, without compression. The CRC and uncompressed size
    // still come from content: content "abc" with data "x" declares sizes 3 and 1.
    const std::string data =
        spec.data ? *spec.data : (deflate ? deflate_raw(spec.content) : spec.content);
    Declared d;
    d.flags = static_cast<uint16_t>(spec.extra_flags | (spec.data_descriptor ? 0x0008 : 0));
    // Changes the declared method only; how the data was packed still follows spec.compression.
    d.method = spec.method.value_or(deflate ? 8 : 0);
    d.crc = spec.crc32.value_or(zip_crc32(spec.content));
    d.compressed_size = spec.compressed_size.value_or(data.size());
    d.uncompressed_size = spec.uncompressed_size.value_or(spec.content.size());

    // Taken before the header is appended, since the directory must point at the header's first
    // byte.
    const uint64_t local_offset = out.size();
    put_local_header(out, spec, d, zip64);
    out += data;
    if (spec.data_descriptor) put_data_descriptor(out, d, zip64);
    put_central_header(directory, spec, d, spec.local_header_offset.value_or(local_offset), zip64);
  }
  const uint64_t directory_offset = out.size();
  out += directory;
  put_end_records(out, options_, entries_.size(), directory_offset, directory.size());
  return out;
}

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries,
                     Compression compression) {
  ZipWriter writer;
  for (const auto& [name, content] : entries) writer.add(name, content, compression);
  return writer.finish();
}

std::string deflate_raw(std::string_view data) {
  // Level 1 with its default buffer: quick, and compresses sheet XML well.
  std::vector<uint8_t> level_buf(ISAL_DEF_LVL1_DEFAULT);
  auto stream = std::make_unique<isal_zstream>();
  isal_deflate_init(stream.get());
  // Set after isal_deflate_init, which resets these fields.
  stream->level = 1;
  stream->level_buf = level_buf.data();
  stream->level_buf_size = static_cast<uint32_t>(level_buf.size());
  // Raw deflate, because ZIP entries carry no zlib or gzip wrapper.
  stream->gzip_flag = IGZIP_DEFLATE;

  // avail_in is 32 bits wide, so larger input goes in pieces of at most 1 GiB; 2.5 GiB takes
  // three.
  constexpr size_t kMaxFeed = size_t{1} << 30;
  // Deflate output rarely exceeds its input by more than a few bytes.
  const size_t out_step = std::clamp<size_t>(data.size() + 64, 256, size_t{1} << 20);
  std::string out;
  size_t fed = 0;
  // Empty input never enters the feeding branch below, so the end must be flagged here or the
  // stream would not finish.
  stream->end_of_stream = data.empty() ? 1 : 0;
  // Goes on after the last input byte is fed, as the compressor may still hold output that did not
  // fit.
  while (stream->internal_state.state != ZSTATE_END) {
    if (stream->avail_in == 0 && fed < data.size()) {
      const size_t n = std::min(kMaxFeed, data.size() - fed);
      // ISA-L takes a non-const pointer but never writes through next_in.
      stream->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data() + fed));
      stream->avail_in = static_cast<uint32_t>(n);
      fed += n;
      stream->end_of_stream = fed == data.size() ? 1 : 0;
    }
    const size_t used = out.size();
    out.resize(used + out_step);
    // Set again on each pass, because the resize may have moved the buffer.
    stream->next_out = reinterpret_cast<uint8_t*>(out.data() + used);
    stream->avail_out = static_cast<uint32_t>(out_step);
    if (isal_deflate(stream.get()) != COMP_OK) {
      std::fprintf(stderr, "deflate_raw: isal_deflate failed\n");
      std::abort();
    }
    // Trims the unused tail: a step of 256 with 200 left over keeps 56 bytes.
    out.resize(used + out_step - stream->avail_out);
  }
  return out;
}

uint32_t zip_crc32(std::string_view data) {
  // The ISA-L function does the inversions before and after itself, so the seed is a plain 0.
  return crc32_gzip_refl(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

}  // namespace lumacel::testing
