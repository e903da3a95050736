// Compound files written by Excel and other producers: every legacy workbook
// opens and its workbook stream starts with a BOF record; every stream of
// every compound file in the corpus reads back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "cfb/compound_file.h"
#include "support/temp_file.h"

namespace lumacel::testing {
namespace {

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

bool looks_compound(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 0xD0 && bytes[1] == 0xCF && bytes[2] == 0x11 &&
         bytes[3] == 0xE0;
}

Result<cfb::CompoundFile, std::string> open_path(const std::filesystem::path& path) {
  auto handle = FileHandle::open(path.string());
  if (!handle) return fail(std::move(handle).error());
  auto shared = std::make_shared<const FileHandle>(std::move(handle).value());
  auto identity = shared->identity();
  if (!identity) return fail(std::move(identity).error());
  return cfb::CompoundFile::open(shared, identity->size);
}

TEST(CompoundFileCorpus, EveryLegacyWorkbookHasAWorkbookStreamStartingWithBof) {
  const auto files = corpus_files("xls");
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  size_t compound = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto opened = open_path(path);
    if (!looks_compound(file_bytes(path))) {
      // BIFF2 to BIFF4 workbooks are bare record streams.
      ASSERT_FALSE(opened);
      continue;
    }
    ++compound;
    ASSERT_TRUE(opened) << opened.error();
    const char* name = opened->has_stream("Workbook") ? "Workbook" : "Book";
    auto stream = opened->read_stream(name);
    ASSERT_TRUE(stream) << stream.error();
    ASSERT_GE(stream->size(), 4u);
    EXPECT_EQ((*stream)[0] | ((*stream)[1] << 8), 0x0809);  // BOF of BIFF5 and BIFF8
  }
  EXPECT_GE(compound, 40u);
}

TEST(CompoundFileCorpus, EveryStreamOfEveryCompoundFileReadsWhole) {
  // Two files are damaged on purpose: a directory that starts at a sector far
  // outside the file, and a header of version 0.
  const std::set<std::string> refused = {"calamine__OOM_alloc3.xls",
                                         "phpspreadsheet__oleloop.xls"};
  size_t streams = 0;
  for (const char* folder : {"xls", "odd", "encrypted", "not-workbook"}) {
    for (const auto& path : corpus_files(folder)) {
      if (!looks_compound(file_bytes(path))) continue;
      SCOPED_TRACE(path.filename().string());
      auto opened = open_path(path);
      if (refused.count(path.filename().string())) {
        EXPECT_FALSE(opened);
        continue;
      }
      ASSERT_TRUE(opened) << opened.error();
      for (const auto& info : opened->list_streams()) {
        auto bytes = opened->read_stream(info.name);
        ASSERT_TRUE(bytes) << info.name << ": " << bytes.error();
        EXPECT_EQ(bytes->size(), info.size);
        ++streams;
      }
    }
  }
  if (streams == 0) GTEST_SKIP() << "corpus not present";
}

TEST(CompoundFileCorpus, FindsWorkbookStreamsNamedInCapitals) {
  const auto dir = corpus_dir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  auto book = open_path(dir / "odd" / "calamine__capitalized_wbook_stream.xls");
  ASSERT_TRUE(book) << book.error();
  EXPECT_TRUE(book->has_stream("Book"));
  auto workbook = open_path(dir / "odd" / "poi__WORKBOOK_in_capitals.xls");
  ASSERT_TRUE(workbook) << workbook.error();
  EXPECT_TRUE(workbook->has_stream("Workbook"));
  EXPECT_TRUE(workbook->read_stream("Workbook"));
}

TEST(CompoundFileCorpus, RefusesTheFileWhoseChainLoops) {
  const auto dir = corpus_dir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  auto bytes = file_bytes(dir / "odd" / "phpspreadsheet__oleloop.xls");
  ASSERT_EQ(bytes.size(), 1024u);
  bytes[26] = 3;  // mend the version so that the looping chain is what fails
  auto opened = cfb::CompoundFile::open_bytes(bytes);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("loops"), std::string::npos) << opened.error();
}

TEST(CompoundFileCorpus, EncryptedPackagesHoldTheirTwoStreams) {
  size_t packages = 0;
  for (const auto& path : corpus_files("encrypted")) {
    const auto ext = path.extension().string();
    if (ext != ".xlsx" && ext != ".xlsb") continue;
    SCOPED_TRACE(path.filename().string());
    auto opened = open_path(path);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(opened->has_stream("EncryptionInfo"));
    EXPECT_TRUE(opened->has_stream("EncryptedPackage"));
    ++packages;
  }
  if (packages == 0) GTEST_SKIP() << "corpus not present";
}

}  // namespace
}  // namespace lumacel::testing
