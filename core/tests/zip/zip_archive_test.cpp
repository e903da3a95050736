// Reading well-formed archives: stored and deflated entries of every size
// class, directory lookups, ZIP64, data descriptors and concurrent readers.
#include "zip/zip_archive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/zip_writer.h"
#include "zip_test_util.h"

namespace lumacel::zip {
namespace {

using lumacel::testing::Compression;
using lumacel::testing::make_zip;
using lumacel::testing::zip_crc32;
using lumacel::testing::ZipOptions;
using lumacel::testing::ZipWriter;
using testing::read_all;
using testing::read_entry;
using testing::ZipOnDisk;

std::string sheet_xml(int rows) {
  std::string xml = "<worksheet><sheetData>";
  for (int r = 1; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
           std::to_string(r * 7919 % 100003) + "</v></c><c r=\"B" + std::to_string(r) +
           "\" t=\"s\"><v>" + std::to_string(r % 97) + "</v></c></row>";
  }
  return xml + "</sheetData></worksheet>";
}

// Incompressible bytes: deflate output larger than one input block.
std::string random_bytes(size_t n) {
  std::mt19937 rng(12345);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xFF);
  return out;
}

struct ContentCase {
  const char* name;
  std::string content;
};

std::vector<ContentCase> contents() {
  return {
      {"empty", ""},
      {"one byte", "x"},
      {"small xml", "<workbook><sheets><sheet name=\"A\"/></sheets></workbook>"},
      {"sheet xml 2 MB", sheet_xml(30000)},
      {"random 700 KB", random_bytes(700 * 1024)},
  };
}

TEST(ZipArchive, EntriesReadBackWholeInAnyChunkSize) {
  for (const auto& c : contents()) {
    for (const Compression compression : {Compression::Store, Compression::Deflate}) {
      ZipOnDisk zip(make_zip({{"a.bin", c.content}}, compression));
      ASSERT_TRUE(zip.archive) << c.name << ": " << zip.archive.error();
      for (const size_t chunk : {size_t{3}, size_t{8192}, size_t{1} << 20}) {
        auto reader = zip.archive->open_entry("a.bin");
        ASSERT_TRUE(reader) << c.name << ": " << reader.error();
        EXPECT_EQ(reader->uncompressed_size(), c.content.size()) << c.name;
        auto bytes = read_all(*reader, chunk);
        ASSERT_TRUE(bytes) << c.name << " chunk " << chunk << ": " << bytes.error();
        EXPECT_TRUE(*bytes == c.content) << c.name << " chunk " << chunk;
      }
    }
  }
}

TEST(ZipArchive, OneByteReadsOfADeflatedEntry) {
  const std::string content = sheet_xml(200);
  ZipOnDisk zip(make_zip({{"s.xml", content}}));
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  auto bytes = read_entry(*zip.archive, "s.xml", 1);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(*bytes, content);
}

TEST(ZipArchive, ReadsPastTheEndKeepReturningZero) {
  ZipOnDisk zip(make_zip({{"a", "abc"}}));
  ASSERT_TRUE(zip.archive);
  auto reader = zip.archive->open_entry("a");
  ASSERT_TRUE(reader);
  ASSERT_TRUE(read_all(*reader));
  uint8_t buf[4];
  for (int i = 0; i < 3; ++i) {
    auto n = reader->read(buf);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 0u);
  }
}

TEST(ZipArchive, DirectoryDescribesEveryEntry) {
  ZipWriter writer;
  writer.add("[Content_Types].xml", "<Types/>", Compression::Store);
  writer.add("xl\\worksheets\\Sheet1.xml", sheet_xml(10));
  writer.add("xl/\xC3\xA9t\xC3\xA9.xml", "");
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();

  const auto& entries = zip.archive->entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "[Content_Types].xml");
  EXPECT_EQ(entries[0].method, 0);
  EXPECT_EQ(entries[0].compressed_size, 8u);
  EXPECT_EQ(entries[0].uncompressed_size, 8u);
  EXPECT_EQ(entries[0].crc32, zip_crc32("<Types/>"));
  EXPECT_EQ(entries[0].local_header_offset, 0u);
  // Names are kept exactly as stored: no separator or case folding here.
  EXPECT_EQ(entries[1].name, "xl\\worksheets\\Sheet1.xml");
  EXPECT_EQ(entries[1].method, 8);
  EXPECT_EQ(entries[1].uncompressed_size, sheet_xml(10).size());
  EXPECT_LT(entries[1].compressed_size, entries[1].uncompressed_size);
  EXPECT_EQ(entries[2].name, "xl/\xC3\xA9t\xC3\xA9.xml");

  EXPECT_EQ(zip.archive->find("xl\\worksheets\\Sheet1.xml"), &entries[1]);
  EXPECT_EQ(zip.archive->find("xl/worksheets/sheet1.xml"), nullptr);
  EXPECT_EQ(zip.archive->find(""), nullptr);
  EXPECT_EQ(zip.archive->find("[Content_Types].xml "), nullptr);
}

TEST(ZipArchive, RepeatedNameFindsTheLastOne) {
  ZipOnDisk zip(make_zip({{"b", "first"}, {"a", "other"}, {"b", "second"}}));
  ASSERT_TRUE(zip.archive);
  const Entry* found = zip.archive->find("b");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, &zip.archive->entries()[2]);
  auto bytes = read_entry(*zip.archive, "b");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "second");
}

TEST(ZipArchive, MissingEntryIsNamedInTheError) {
  ZipOnDisk zip(make_zip({{"xl/workbook.xml", "<workbook/>"}}));
  ASSERT_TRUE(zip.archive);
  auto reader = zip.archive->open_entry("xl/foo.xml");
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error(), "no entry named xl/foo.xml");
}

TEST(ZipArchive, ArchiveWithoutEntriesOpens) {
  ZipOnDisk zip(ZipWriter().finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  EXPECT_TRUE(zip.archive->entries().empty());
  EXPECT_EQ(zip.archive->find("a"), nullptr);
}

TEST(ZipArchive, ManyEntriesAreAllFound) {
  ZipWriter writer;
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) {
    writer.add("xl/worksheets/sheet" + std::to_string(i) + ".xml", std::to_string(i),
               i % 2 ? Compression::Deflate : Compression::Store);
  }
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  ASSERT_EQ(zip.archive->entries().size(), size_t{kCount});
  for (int i = 0; i < kCount; i += 101) {
    auto bytes = read_entry(*zip.archive, "xl/worksheets/sheet" + std::to_string(i) + ".xml");
    ASSERT_TRUE(bytes) << i << ": " << bytes.error();
    EXPECT_EQ(*bytes, std::to_string(i));
  }
}

TEST(ZipArchive, LongestCommentStillFindsTheEndRecord) {
  ZipOptions options;
  // A signature inside the comment whose record would run past the file is
  // passed over.
  options.comment = std::string(0xFFFF - 34, 'c') + "PK\x05\x06" + std::string(30, 'c');
  ZipWriter writer(options);
  writer.add("a", "payload");
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  auto bytes = read_entry(*zip.archive, "a");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(*bytes, "payload");
}

TEST(ZipArchive, Zip64RecordsAndExtraFields) {
  ZipOptions options;
  options.zip64 = true;
  ZipWriter writer(options);
  // More entries than the classic end record can count.
  constexpr int kCount = 70000;
  for (int i = 0; i < kCount; ++i) writer.add("e" + std::to_string(i), "", Compression::Store);
  writer.add("big.xml", sheet_xml(2000));
  writer.add("stored", "stored bytes", Compression::Store).data_descriptor = true;
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  ASSERT_EQ(zip.archive->entries().size(), size_t{kCount} + 2);
  const Entry* big = zip.archive->find("big.xml");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->uncompressed_size, sheet_xml(2000).size());
  EXPECT_GT(big->local_header_offset, 0u);
  auto bytes = read_entry(*zip.archive, "big.xml");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(*bytes, sheet_xml(2000));
  auto stored = read_entry(*zip.archive, "stored");
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored, "stored bytes");
  auto last_empty = read_entry(*zip.archive, "e69999");
  ASSERT_TRUE(last_empty) << last_empty.error();
  EXPECT_EQ(*last_empty, "");
}

TEST(ZipArchive, DataDescriptorSizesComeFromTheDirectory) {
  ZipWriter writer;
  const std::string content = sheet_xml(500);
  writer.add("deflated.xml", content).data_descriptor = true;
  writer.add("stored.xml", content, Compression::Store).data_descriptor = true;
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  for (const char* name : {"deflated.xml", "stored.xml"}) {
    EXPECT_EQ(zip.archive->find(name)->flags & 0x8, 0x8) << name;
    auto bytes = read_entry(*zip.archive, name);
    ASSERT_TRUE(bytes) << name << ": " << bytes.error();
    EXPECT_EQ(*bytes, content) << name;
  }
}

TEST(ZipArchive, ThreadsReadEntriesOfOneArchiveAtOnce) {
  const std::string sheet = sheet_xml(40000);
  const std::string strings = random_bytes(900 * 1024);
  ZipWriter writer;
  writer.add("xl/worksheets/sheet1.xml", sheet);
  writer.add("xl/sharedStrings.xml", strings);
  ZipOnDisk zip(writer.finish());
  ASSERT_TRUE(zip.archive) << zip.archive.error();
  const Archive& archive = *zip.archive;

  struct Job {
    const char* name;
    const std::string* expected;
    bool ok = false;
  };
  std::vector<Job> jobs = {{"xl/worksheets/sheet1.xml", &sheet},
                           {"xl/sharedStrings.xml", &strings},
                           {"xl/worksheets/sheet1.xml", &sheet},
                           {"xl/sharedStrings.xml", &strings}};
  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    threads.emplace_back([&archive, &job] {
      bool ok = true;
      for (int round = 0; round < 3 && ok; ++round) {
        auto bytes = read_entry(archive, job.name, 4096 + 17 * round);
        ok = bytes && *bytes == *job.expected;
      }
      job.ok = ok;
    });
  }
  for (auto& t : threads) t.join();
  for (const Job& job : jobs) EXPECT_TRUE(job.ok) << job.name;
}

TEST(ZipArchive, ReaderOutlivesItsArchive) {
  const std::string content = sheet_xml(100);
  ZipOnDisk zip(make_zip({{"s.xml", content}}));
  ASSERT_TRUE(zip.archive);
  auto reader = zip.archive->open_entry("s.xml");
  ASSERT_TRUE(reader);
  zip.archive = fail(std::string("closed"));
  auto bytes = read_all(*reader);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(*bytes, content);
}

}  // namespace
}  // namespace lumacel::zip
