// Reading streams from well-formed compound files: regular and mini streams
// of every size around the sector boundaries, names, the DIFAT, file input.
#include "cfb/compound_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "cfb/entry_name.h"
#include "cfb_test_util.h"
#include "support/cfb_writer.h"
#include "support/temp_file.h"

namespace lumacel::testing {
namespace {

TEST(CompoundFile, ReadsStreamsOfEverySizeAroundTheBoundaries) {
  // Below 4096 bytes a stream lives in the mini stream, from there on in
  // regular sectors; both are tried at and beside their sector sizes.
  const size_t sizes[] = {0, 1, 63, 64, 65, 511, 513, 4095, 4096, 4097, 3 * 512, 20000};
  std::vector<CfbStream> streams;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    streams.push_back({"S" + std::to_string(sizes[i]), pattern(sizes[i], static_cast<uint8_t>(i))});
  }
  const CfbImage image = write_cfb(streams);
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->major_version(), 3);

  const auto listed = file->list_streams();
  ASSERT_EQ(listed.size(), streams.size());
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(streams[i].name);
    EXPECT_EQ(listed[i].name, streams[i].name);
    EXPECT_EQ(listed[i].size, streams[i].bytes.size());
    auto bytes = file->read_stream(streams[i].name);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(to_text(*bytes), streams[i].bytes);
  }
}

TEST(CompoundFile, ReadsVersionFourFilesWith4096ByteSectors) {
  const size_t sizes[] = {0, 100, 4095, 4096, 4097, 3 * 4096, 50000};
  std::vector<CfbStream> streams;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    streams.push_back({"S" + std::to_string(sizes[i]), pattern(sizes[i], static_cast<uint8_t>(i))});
  }
  // Enough entries to need a second directory sector (32 entries each).
  for (int i = 0; i < 30; ++i) streams.push_back({"T" + std::to_string(i), pattern(70, 7)});
  const CfbImage image = write_cfb(streams, {.version = 4});
  ASSERT_EQ(image.sector_size, 4096u);
  ASSERT_EQ(image.directory_count, 2u);
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->major_version(), 4);
  ASSERT_EQ(file->list_streams().size(), streams.size());
  for (const auto& stream : streams) {
    SCOPED_TRACE(stream.name);
    auto bytes = file->read_stream(stream.name);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(to_text(*bytes), stream.bytes);
  }
}

TEST(CompoundFile, VersionFourRefusesAStreamSizeBeyondTheFile) {
  // Version 4 sizes are 64 bits wide; one past the file is refused before
  // anything is allocated.
  CfbImage image = write_cfb({{"Workbook", pattern(5000, 1)}}, {.version = 4});
  image.put_u64(image.entry_offset(1) + kEntrySize, 0xABCD'0000'0000ull + 5000);
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  auto bytes = file->read_stream("Workbook");
  ASSERT_FALSE(bytes);
  EXPECT_NE(bytes.error().find("cannot fit"), std::string::npos) << bytes.error();
}

TEST(CompoundFile, FindsNamesWithoutRegardToCase) {
  const CfbImage image = write_cfb({{"Workbook", "abc"}, {"\x05SummaryInformation", "xyz"}});
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_TRUE(file->has_stream("Workbook"));
  EXPECT_TRUE(file->has_stream("WORKBOOK"));
  EXPECT_TRUE(file->has_stream("workbook"));
  EXPECT_TRUE(file->has_stream("\x05summaryinformation"));
  EXPECT_TRUE(file->has_stream("/Workbook"));
  EXPECT_FALSE(file->has_stream("//Workbook"));
  EXPECT_FALSE(file->has_stream("Book"));
  EXPECT_FALSE(file->has_stream("Workbook2"));
  EXPECT_FALSE(file->has_stream(""));
  auto bytes = file->read_stream("WORKBOOK");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(to_text(*bytes), "abc");
  auto missing = file->read_stream("Book");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no stream named Book");
}

TEST(CompoundFile, MatchesNamesBeyondAscii) {
  EXPECT_TRUE(cfb::names_match(u"\u00C4rger", "\xC3\xA4RGER"));       // Ä / ä
  EXPECT_TRUE(cfb::names_match(u"\u0414\u0430\u043D\u0438", "\xD0\x94\xD0\x90\xD0\x9D\xD0\x98"));
  EXPECT_TRUE(cfb::names_match(u"\U0001F600", "\xF0\x9F\x98\x80"));  // a surrogate pair
  EXPECT_FALSE(cfb::names_match(u"\u00C4", "A"));
  EXPECT_FALSE(cfb::names_match(u"A", "\xC3"));  // invalid UTF-8 matches nothing
  EXPECT_EQ(cfb::name_to_utf8(u"\u00C4b"), "\xC3\x84" "b");
  EXPECT_EQ(cfb::name_to_utf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(CompoundFile, ListsAndFindsOnlyStreamsOfTheRootStorage) {
  CfbImage image = write_cfb({{"Workbook", "abc"}, {"EncryptedPackage", "x"}});
  image.bytes.at(image.entry_offset(2) + kEntryType) = 1;  // now a storage
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ(file->list_streams().size(), 1u);
  EXPECT_EQ(file->list_streams()[0].name, "Workbook");
  EXPECT_FALSE(file->has_stream("EncryptedPackage"));
}

TEST(CompoundFile, AnEmptyRootHasNoStreams) {
  auto file = open_text(write_cfb({}).bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_TRUE(file->list_streams().empty());
  EXPECT_FALSE(file->has_stream("Workbook"));
}

TEST(CompoundFile, FindsTheFirstOfTwoStreamsWithOneName) {
  auto file = open_text(write_cfb({{"Book", "first"}, {"BOOK", "second"}}).bytes);
  ASSERT_TRUE(file) << file.error();
  auto bytes = file->read_stream("book");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(to_text(*bytes), "first");
}

TEST(CompoundFile, VersionThreeIgnoresTheHighHalfOfStreamSizes) {
  CfbImage image = write_cfb({{"Workbook", pattern(5000, 1)}});
  image.put_u64(image.entry_offset(1) + kEntrySize, 0xABCD'0000'0000ull + 5000);
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  auto bytes = file->read_stream("Workbook");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(bytes->size(), 5000u);
}

TEST(CompoundFile, ReadsFatSectorsListedInTheDifatChain) {
  // More than 109 FAT sectors are needed to describe a 7.5 MB file, so the
  // rest are found through a DIFAT sector.
  const std::string big = pattern(7'500'000, 9);
  const CfbImage image = write_cfb({{"Workbook", big}, {"Small", "tiny"}});
  ASSERT_GT(image.fat_count, 109u);
  ASSERT_EQ(image.difat_count, 1u);
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  auto bytes = file->read_stream("Workbook");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_TRUE(to_text(*bytes) == big);
  auto small = file->read_stream("Small");
  ASSERT_TRUE(small) << small.error();
  EXPECT_EQ(to_text(*small), "tiny");
}

TEST(CompoundFile, AcceptsAHeaderThatListsMoreFatSectorsThanTheFileNeeds) {
  const CfbImage image = write_cfb({{"Workbook", pattern(6000, 2)}}, {.min_fat_sectors = 40});
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  auto bytes = file->read_stream("Workbook");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(to_text(*bytes), pattern(6000, 2));
}

TEST(CompoundFile, ReadsTheTailOfAStreamFromAPartialLastSector) {
  // Some writers end the file right after the last stream's data.
  CfbImage image = write_cfb({{"Workbook", pattern(5000, 3)}});
  image.bytes.resize(image.bytes.size() - (512 - 5000 % 512));
  auto file = open_text(image.bytes);
  ASSERT_TRUE(file) << file.error();
  auto bytes = file->read_stream("Workbook");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(to_text(*bytes), pattern(5000, 3));
}

TEST(CompoundFile, OpensAFileOnDisk) {
  const CfbImage image = write_cfb({{"Workbook", pattern(9000, 4)}, {"Mini", pattern(300, 5)}});
  TempFile temp(image.bytes, ".xls");
  auto handle = FileHandle::open(temp.path());
  ASSERT_TRUE(handle) << handle.error();
  auto shared = std::make_shared<const FileHandle>(std::move(handle).value());
  auto file = cfb::CompoundFile::open(shared, image.bytes.size());
  ASSERT_TRUE(file) << file.error();
  auto big = file->read_stream("Workbook");
  ASSERT_TRUE(big) << big.error();
  EXPECT_EQ(to_text(*big), pattern(9000, 4));
  auto mini = file->read_stream("Mini");
  ASSERT_TRUE(mini) << mini.error();
  EXPECT_EQ(to_text(*mini), pattern(300, 5));
}

TEST(CompoundFile, NeverReadsPastTheSizeGivenForAFile) {
  // The file grew after its size was taken: the reader sees only the old size.
  const CfbImage image = write_cfb({{"Workbook", pattern(9000, 4)}});
  TempFile temp(image.bytes, ".xls");
  auto handle = FileHandle::open(temp.path());
  ASSERT_TRUE(handle) << handle.error();
  auto shared = std::make_shared<const FileHandle>(std::move(handle).value());
  auto file = cfb::CompoundFile::open(shared, image.bytes.size() - 1024);
  ASSERT_TRUE(file) << file.error();
  EXPECT_FALSE(file->read_stream("Workbook"));
}

}  // namespace
}  // namespace lumacel::testing
