// Real packages from other producers: every workbook opens and every entry
// reads to its end with the right size and CRC; odd and non-workbook files
// either do the same or fail with an error, never worse.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_file.h"
#include "zip/zip_archive.h"
#include "zip_test_util.h"

namespace lumacel::zip {
namespace {

using testing::open_path;
using testing::read_all;

// Reads every entry of the archive at path; the first failure's text, or
// empty when all read.
std::string read_every_entry(const std::string& path) {
  auto archive = open_path(path);
  if (!archive) return "open: " + archive.error();
  for (const Entry& entry : archive->entries()) {
    auto reader = archive->open_entry(entry);
    if (!reader) return entry.name + ": " + reader.error();
    auto bytes = read_all(*reader, 64 * 1024);
    if (!bytes) return entry.name + ": " + bytes.error();
    if (bytes->size() != entry.uncompressed_size) return entry.name + ": size differs";
  }
  return {};
}

TEST(ZipCorpus, EveryWorkbookPackageReadsWhole) {
  size_t count = 0;
  for (const char* folder : {"xlsx", "xlsm", "xlsb"}) {
    for (const auto& path : lumacel::testing::corpus_files(folder)) {
      EXPECT_EQ(read_every_entry(path.string()), "") << path.filename();
      ++count;
    }
  }
  if (count == 0) GTEST_SKIP() << "no corpus";
}

TEST(ZipCorpus, OddPackagesReadWholeAndOtherFilesFailCleanly) {
  // A fuzzer's output with no central directory.
  const std::string broken =
      "poi__clusterfuzz-testcase-minimized-XLSX2CSVFuzzer-5636439151607808.xlsx";
  for (const char* folder : {"odd", "not-workbook", "encrypted", "xls"}) {
    for (const auto& path : lumacel::testing::corpus_files(folder)) {
      const std::string outcome = read_every_entry(path.string());
      const std::string ext = path.extension().string();
      const bool package = ext == ".xlsx" || ext == ".xlsm" || ext == ".xlsb" || ext == ".docx";
      // Encrypted packages are compound files, not ZIP archives.
      if (package && folder != std::string("encrypted") && path.filename() != broken) {
        EXPECT_EQ(outcome, "") << path.filename();
      } else if (!outcome.empty()) {
        EXPECT_EQ(outcome.rfind("open: ", 0), 0u) << path.filename() << ": " << outcome;
      }
    }
  }
}

}  // namespace
}  // namespace lumacel::zip
