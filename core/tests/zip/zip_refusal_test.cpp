// Damaged and unsupported archives: each is refused with its error text, at
// the step where the damage shows (opening, opening the entry, or reading).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/zip_writer.h"
#include "zip/zip_archive.h"
#include "zip_test_util.h"

namespace lumacel::zip {
namespace {

using lumacel::testing::Compression;
using lumacel::testing::deflate_raw;
using lumacel::testing::make_zip;
using lumacel::testing::ZipEntrySpec;
using lumacel::testing::ZipOptions;
using lumacel::testing::ZipWriter;
using testing::read_all;
using testing::ZipOnDisk;

enum class Stage { Open, OpenEntry, Read };

const std::string kText = "<sheetData><row r=\"1\"><c r=\"A1\"><v>42</v></c></row></sheetData>";

void put_u32_at(std::string& bytes, size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_u64_at(std::string& bytes, size_t pos, uint64_t v) {
  put_u32_at(bytes, pos, static_cast<uint32_t>(v));
  put_u32_at(bytes, pos + 4, static_cast<uint32_t>(v >> 32));
}

// A one-entry archive "a.xml" holding kText, with one knob set.
std::string one_entry(const std::function<void(ZipEntrySpec&)>& fault,
                      Compression compression = Compression::Deflate, ZipOptions options = {}) {
  ZipWriter writer(std::move(options));
  fault(writer.add("a.xml", kText, compression));
  return writer.finish();
}

std::string with_options(const std::function<void(ZipOptions&)>& fault) {
  ZipOptions options;
  fault(options);
  return one_entry([](ZipEntrySpec&) {}, Compression::Deflate, options);
}

// The one-entry archive with its central directory's field at offset
// field_offset (from the header's start) overwritten.
std::string with_directory_field(size_t field_offset, uint32_t value) {
  std::string bytes = one_entry([](ZipEntrySpec&) {});
  const size_t end_record = bytes.size() - 22;
  const size_t directory = static_cast<uint8_t>(bytes[end_record + 16]) |
                           (static_cast<uint8_t>(bytes[end_record + 17]) << 8);
  put_u32_at(bytes, directory + field_offset, value);
  return bytes;
}

std::string zip64_with_record_offset(uint64_t offset) {
  std::string bytes = with_options([](ZipOptions& o) { o.zip64 = true; });
  const size_t locator = bytes.size() - 22 - 20;
  put_u64_at(bytes, locator + 8, offset);
  return bytes;
}

struct RefusalCase {
  const char* name;
  std::string bytes;
  Stage stage;
  std::string error;
};

std::vector<RefusalCase> refusal_cases() {
  const std::string good = make_zip({{"a.xml", kText}});
  const std::string deflated = deflate_raw(kText);
  return {
      {"empty file", "", Stage::Open, "not a zip file"},
      {"text file", "just some text that is long enough to search", Stage::Open, "not a zip file"},
      {"end record cut short", good.substr(0, good.size() - 4), Stage::Open, "not a zip file"},
      {"multi-disk", with_options([](ZipOptions& o) { o.disk_number = 1; }), Stage::Open,
       "multi-disk archives are not supported"},
      {"multi-disk zip64", with_options([](ZipOptions& o) {
         o.zip64 = true;
         o.disk_number = 2;
       }),
       Stage::Open, "multi-disk archives are not supported"},
      {"directory past the end", with_options([](ZipOptions& o) { o.directory_offset = 1u << 30; }),
       Stage::Open, "central directory outside the file"},
      {"directory size past the end",
       with_options([](ZipOptions& o) { o.directory_size = 0xFFFFFFF0; }), Stage::Open,
       "central directory outside the file"},
      {"zip64 directory past the end", with_options([](ZipOptions& o) {
         o.zip64 = true;
         o.directory_offset = uint64_t{1} << 62;
         o.directory_size = uint64_t{1} << 62;
       }),
       Stage::Open, "central directory outside the file"},
      {"entry count beyond the directory size",
       with_options([](ZipOptions& o) { o.entry_count = 1000; }), Stage::Open,
       "central directory too small for its entry count"},
      {"zip64 entry count beyond any file", with_options([](ZipOptions& o) {
         o.zip64 = true;
         o.entry_count = uint64_t{1} << 60;
       }),
       Stage::Open, "central directory too small for its entry count"},
      {"directory offset at a local header",
       with_options([](ZipOptions& o) { o.directory_offset = 0; }), Stage::Open,
       "bad central directory entry"},
      {"zip64 end record outside", zip64_with_record_offset(uint64_t{1} << 40), Stage::Open,
       "zip64 end record outside the file"},
      {"zip64 end record at a wrong place", zip64_with_record_offset(0), Stage::Open,
       "bad zip64 end record"},
      {"saturated size without zip64 extra", with_directory_field(20, 0xFFFFFFFF), Stage::Open,
       "missing zip64 extra field"},
      {"encrypted", one_entry([](ZipEntrySpec& e) { e.extra_flags = 0x0001; }), Stage::OpenEntry,
       "entry is encrypted"},
      {"method 14", one_entry([](ZipEntrySpec& e) { e.method = 14; }), Stage::OpenEntry,
       "unsupported compression method 14"},
      {"stored sizes differ",
       one_entry([](ZipEntrySpec& e) { e.compressed_size = 3; }, Compression::Store),
       Stage::OpenEntry, "stored entry sizes differ"},
      {"local header past the end",
       one_entry([](ZipEntrySpec& e) { e.local_header_offset = uint64_t{1} << 31; }),
       Stage::OpenEntry, "local header outside the file"},
      {"local header straddles the end",
       one_entry([&good](ZipEntrySpec& e) { e.local_header_offset = good.size() - 10; }),
       Stage::OpenEntry, "local header outside the file"},
      {"bad local signature", one_entry([](ZipEntrySpec& e) { e.bad_local_signature = true; }),
       Stage::OpenEntry, "bad local header"},
      {"data past the end", one_entry([](ZipEntrySpec& e) { e.compressed_size = 1u << 30; }),
       Stage::OpenEntry, "entry data outside the file"},
      {"crc mismatch deflated", one_entry([](ZipEntrySpec& e) { e.crc32 = 0x12345678; }),
       Stage::Read, "crc mismatch"},
      {"crc mismatch stored",
       one_entry([](ZipEntrySpec& e) { e.crc32 = 0x12345678; }, Compression::Store), Stage::Read,
       "crc mismatch"},
      {"inflates past its declared size",
       one_entry([](ZipEntrySpec& e) { e.uncompressed_size = kText.size() - 1; }), Stage::Read,
       "entry larger than its declared size"},
      {"declared empty but inflates", one_entry([](ZipEntrySpec& e) { e.uncompressed_size = 0; }),
       Stage::Read, "entry larger than its declared size"},
      {"inflates short of its declared size",
       one_entry([](ZipEntrySpec& e) { e.uncompressed_size = kText.size() + 1; }), Stage::Read,
       "entry smaller than its declared size"},
      {"stored shorter than declared",
       one_entry(
           [](ZipEntrySpec& e) {
             e.compressed_size = kText.size() - 1;
             e.uncompressed_size = kText.size() - 1;
           },
           Compression::Store),
       Stage::Read, "crc mismatch"},
      {"garbage deflate data", one_entry([](ZipEntrySpec& e) { e.data = std::string(64, '\xFF'); }),
       Stage::Read, "invalid deflate data"},
      {"deflate stream cut short", one_entry([&deflated](ZipEntrySpec& e) {
         e.data = deflated.substr(0, deflated.size() / 2);
       }),
       Stage::Read, "entry data truncated"},
      {"empty deflate data", one_entry([](ZipEntrySpec& e) { e.data = ""; }), Stage::Read,
       "entry data truncated"},
  };
}

TEST(ZipRefusal, EachDamageIsReportedWhereItShows) {
  for (const auto& c : refusal_cases()) {
    SCOPED_TRACE(c.name);
    ZipOnDisk zip(c.bytes);
    if (c.stage == Stage::Open) {
      ASSERT_FALSE(zip.archive);
      EXPECT_EQ(zip.archive.error(), c.error);
      continue;
    }
    ASSERT_TRUE(zip.archive) << zip.archive.error();
    auto reader = zip.archive->open_entry("a.xml");
    if (c.stage == Stage::OpenEntry) {
      ASSERT_FALSE(reader);
      EXPECT_EQ(reader.error(), c.error);
      continue;
    }
    ASSERT_TRUE(reader) << reader.error();
    auto bytes = read_all(*reader);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), c.error);
    // A failed reader keeps failing.
    uint8_t buf[16];
    auto again = reader->read(buf);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), c.error);
  }
}

TEST(ZipRefusal, ChecksFailTheCallThatDeliversTheLastByte) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t declared;
    std::string error;
  };
  const Case cases[] = {
      {"stored crc", one_entry([](ZipEntrySpec& e) { e.crc32 = 1; }, Compression::Store),
       kText.size(), "crc mismatch"},
      {"deflated crc", one_entry([](ZipEntrySpec& e) { e.crc32 = 1; }), kText.size(),
       "crc mismatch"},
      {"deflated longer than declared",
       one_entry([](ZipEntrySpec& e) { e.uncompressed_size = 10; }), 10,
       "entry larger than its declared size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZipOnDisk zip(c.bytes);
    ASSERT_TRUE(zip.archive);
    auto reader = zip.archive->open_entry("a.xml");
    ASSERT_TRUE(reader);
    // A caller that reads exactly the declared size and stops.
    std::string buf(c.declared, '\0');
    auto n = reader->read({reinterpret_cast<uint8_t*>(buf.data()), buf.size()});
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error(), c.error);
  }
}

TEST(ZipRefusal, BombStopsAtTheDeclaredSize) {
  // 64 MiB of zeros deflate to about 64 KiB; the directory claims 1 KiB.
  const std::string zeros(64u << 20, '\0');
  ZipWriter writer;
  writer.add("bomb.xml", zeros).uncompressed_size = 1024;
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive);
  auto reader = zip.archive->open_entry("bomb.xml");
  ASSERT_TRUE(reader);
  // Even a buffer far larger than the declared size gets no more than it.
  std::string buf(8u << 20, '\1');
  auto n = reader->read({reinterpret_cast<uint8_t*>(buf.data()), buf.size()});
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error(), "entry larger than its declared size");
  EXPECT_EQ(buf[1025], '\1');
}

TEST(ZipRefusal, FileShrinkingUnderAReaderIsAnError) {
  const std::string content(300000, 'x');
  for (const Compression compression : {Compression::Store, Compression::Deflate}) {
    ZipOnDisk zip(make_zip({{"a.xml", content}}, compression));
    ASSERT_TRUE(zip.archive);
    auto reader = zip.archive->open_entry("a.xml");
    ASSERT_TRUE(reader);
    zip.file.rewrite("PK");
    auto bytes = read_all(*reader);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "unexpected end of file");
  }
}

}  // namespace
}  // namespace lumacel::zip
