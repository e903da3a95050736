// Detection of real files from other producers, whatever their names say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "detect/detect_format.h"
#include "support/temp_file.h"

namespace lumacel::testing {
namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

int detected(const std::filesystem::path& path) {
  auto kind = detect_format(path.string());
  EXPECT_TRUE(kind) << kind.error();
  return kind ? static_cast<int>(*kind) : -1;
}

constexpr int kPackage = static_cast<int>(FormatKind::Package);
constexpr int kLegacy = static_cast<int>(FormatKind::LegacyWorkbook);
constexpr int kEncrypted = static_cast<int>(FormatKind::Encrypted);
constexpr int kUnrecognised = static_cast<int>(FormatKind::Unrecognised);

TEST(DetectCorpus, PackagesAreDetectedAsPackages) {
  size_t seen = 0;
  for (const char* folder : {"xlsx", "xlsm", "xlsb"}) {
    for (const auto& path : corpus_files(folder)) {
      SCOPED_TRACE(path.filename().string());
      EXPECT_EQ(detected(path), kPackage);
      ++seen;
    }
  }
  if (seen == 0) GTEST_SKIP() << "corpus not present";
}

TEST(DetectCorpus, LegacyWorkbooksAndOldWorksheetsAreLegacy) {
  const auto files = corpus_files("xls");
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // Compound files and the bare worksheet streams of Excel 2.x to 4.0.
    EXPECT_EQ(detected(path), kLegacy);
  }
}

TEST(DetectCorpus, EncryptedPackagesAreEncryptedAndEncryptedXlsIsLegacy) {
  const auto files = corpus_files("encrypted");
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // Password-protected .xls files keep their workbook stream and carry the
    // password in a FILEPASS record; OOXML packages are wrapped whole.
    const bool package = path.extension() != ".xls";
    EXPECT_EQ(detected(path), package ? kEncrypted : kLegacy);
  }
}

TEST(DetectCorpus, OtherFilesAreDetectedByWhatTheyHold) {
  const auto dir = corpus_dir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  const std::map<std::string, int> expected = {
      {"calamine__too_small.xls", kUnrecognised},
      {"exceldatareader__EmptyZipFile.xlsx", kPackage},
      {"phpspreadsheet__NotASpreadsheetFile.doc", kLegacy},
      {"poi__document_password_password_cryptoapi.doc", kLegacy},
      {"poi__openxml4j_invalid.xlsx", kUnrecognised},  // an end record only: no "PK\3\4"
      {"poi__openxml4j_sample.docx", kPackage},
      {"sheetjs__word_doc.doc", kLegacy},
      {"xlrd__sample.txt", kUnrecognised},
  };
  const auto files = corpus_files("not-workbook");
  EXPECT_EQ(files.size(), expected.size());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const auto it = expected.find(path.filename().string());
    ASSERT_NE(it, expected.end());
    EXPECT_EQ(detected(path), it->second);
  }
  EXPECT_EQ(first_bytes_text((dir / "not-workbook" / "calamine__too_small.xls").string()),
            "File starts with: 41 74 74 61 63 68 6D 65 6E 74 20 66 3A 5C 61 74");
}

TEST(DetectCorpus, DamagedCompoundFilesAreUnrecognised) {
  const auto dir = corpus_dir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  EXPECT_EQ(detected(dir / "odd" / "phpspreadsheet__oleloop.xls"), kUnrecognised);
  EXPECT_EQ(detected(dir / "odd" / "calamine__OOM_alloc3.xls"), kUnrecognised);
  EXPECT_EQ(detected(dir / "odd" / "sheetjs__phpexcel_bad_cfb_dir.xls"), kLegacy);
}

TEST(DetectCorpus, RenamedFilesAreDetectedByContent) {
  const auto dir = corpus_dir();
  if (dir.empty()) GTEST_SKIP() << "corpus not present";
  const struct {
    const char* source;
    const char* new_suffix;
    int kind;
  } cases[] = {
      {"xls/poi__SampleSS.xls", ".xlsx", kLegacy},
      {"xlsx/poi__SampleSS.xlsx", ".xls", kPackage},
      {"xlsb/calamine__any_sheets.xlsb", ".csv", kPackage},
      {"encrypted/poi__protected_passtika.xlsx", ".xls", kEncrypted},
      {"not-workbook/xlrd__sample.txt", ".xlsx", kUnrecognised},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.source);
    const auto source = dir / item.source;
    ASSERT_TRUE(std::filesystem::exists(source));
    TempFile copy(file_text(source), item.new_suffix);
    EXPECT_EQ(detected(copy.path()), item.kind);
  }
}

}  // namespace
}  // namespace lumacel::testing
