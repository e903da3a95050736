#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "doc/document.h"
#include "doc/file_metadata.h"
#include "doc_fixture.h"
#include "support/temp_file.h"
#include "support/workbook_builder.h"

namespace lumacel {
namespace {

using testing::corpus_files;
using testing::open_ok;
using testing::TempFile;
using testing::WorkbookBuilder;

OpenFailure open_failure(const std::string& path) {
  auto opened = open_file(path);
  if (opened) {
    ADD_FAILURE() << path << " opened";
    return {};
  }
  return opened.error();
}

struct FailureCase {
  const char* name;
  std::string bytes;
  OpenProblem problem;
  std::string detail;
};

TEST(OpenFile, RefusesWhatItCannotRead) {
  const std::vector<FailureCase> cases = {
      {"empty file", "", OpenProblem::Unrecognised, "File starts with: "},
      {"text", "Name,Qty\n", OpenProblem::Unrecognised,
       "File starts with: 4E 61 6D 65 2C 51 74 79 0A"},
      {"nasca", "<## NASCA DRM FILE", OpenProblem::Nasca, "NASCA-protected workbook"},
      {"all sheets very hidden",
       WorkbookBuilder().sheet("A", "", "veryHidden").sheet("B", "", "veryHidden").build(),
       OpenProblem::Corrupt, "workbook has no visible sheets"},
  };
  for (const FailureCase& test : cases) {
    SCOPED_TRACE(test.name);
    const TempFile file(test.bytes);
    EXPECT_EQ(open_failure(file.path()), (OpenFailure{test.problem, test.detail}));
  }
}

TEST(OpenFile, MissingFileGivesTheSystemText) {
  EXPECT_EQ(open_failure("/nonexistent/folder/book.xlsx"),
            (OpenFailure{OpenProblem::Missing, "No such file or directory"}));
}

TEST(OpenFile, DamagedPackageIsCorruptWithTheReaderText) {
  const TempFile zip(std::string("PK\x03\x04", 4) + std::string(60, 'x'));
  const OpenFailure failure = open_failure(zip.path());
  EXPECT_EQ(failure.problem, OpenProblem::Corrupt);
  EXPECT_EQ(failure.detail.rfind("zip: ", 0), 0u) << failure.detail;

  const TempFile no_workbook(WorkbookBuilder().sheet("A", "").remove("xl/workbook.xml").build());
  const OpenFailure missing_part = open_failure(no_workbook.path());
  EXPECT_EQ(missing_part.problem, OpenProblem::Corrupt);
  EXPECT_FALSE(missing_part.detail.empty());
}

TEST(OpenFile, ProtectedAndLegacyCorpusFiles) {
  // Without a password: the default password's file opens, the ciphers we
  // cannot decrypt name themselves, every other asks for its password.
  for (const auto& path : corpus_files("encrypted")) {
    if (path.extension() != ".xlsx") continue;
    const std::string name = path.filename().string();
    if (name == "poi__poifs_protect.xlsx") continue;
    SCOPED_TRACE(path.string());
    if (name == "exceldatareader__agile_RC2_SHA1_CBC_pwd_password.xlsx") {
      EXPECT_EQ(open_failure(path.string()),
                (OpenFailure{OpenProblem::Password,
                             "encrypted workbook (Agile encryption with RC2)", false}));
      continue;
    }
    EXPECT_EQ(open_failure(path.string()),
              (OpenFailure{OpenProblem::Password, "encrypted workbook", true}));
  }
  size_t compound_files = 0;
  for (const auto& path : corpus_files("xls")) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    if (std::string(magic, 4) != "\xD0\xCF\x11\xE0") continue;
    ++compound_files;
    SCOPED_TRACE(path.string());
    // Every compound .xls of the corpus is an Excel 95 or later workbook.
    auto opened = open_file(path.string());
    ASSERT_TRUE(opened) << opened.error().detail;
    EXPECT_EQ((*opened)->kind(), DocumentKind::Legacy);
    // Shown through the workbook's own formats, not the basic two.
    EXPECT_FALSE((*opened)->open_result().basic_formats);
  }
  if (corpus_files("xls").empty()) GTEST_SKIP() << "corpus not present";
  EXPECT_GT(compound_files, 0u);
}

TEST(OpenFile, ResultDescribesTheFile) {
  const std::string bytes = WorkbookBuilder().sheet("Data", "").date1904().build();
  const TempFile file(bytes);
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  const OpenResult result = document->open_result();
  EXPECT_EQ(result.path, file.path());
  EXPECT_EQ(result.file_name, std::filesystem::path(file.path()).filename().string());
  EXPECT_EQ(result.size, bytes.size());
  const auto identity = read_file_identity(file.path());
  ASSERT_TRUE(identity);
  ASSERT_TRUE(identity->modified);
  EXPECT_EQ(result.modified_ms, (*identity->modified - kUnixEpochTicks) / 10'000);
  EXPECT_EQ(document->modified_raw(), identity->modified);
  EXPECT_EQ(result.sheets, (std::vector<SheetInfo>{{0, "Data", false}}));
  EXPECT_EQ(result.active, 0u);
  EXPECT_FALSE(result.basic_formats);
  EXPECT_FALSE(result.is_protected);
  EXPECT_EQ(document->kind(), DocumentKind::Native);
  EXPECT_TRUE(document->date1904());
}

TEST(OpenFile, FileTimesConvertToUnixMilliseconds) {
  EXPECT_EQ(unix_ms_from_ticks(std::nullopt), std::nullopt);
  EXPECT_EQ(unix_ms_from_ticks(kUnixEpochTicks - 1), std::nullopt);
  EXPECT_EQ(unix_ms_from_ticks(kUnixEpochTicks), 0u);
  EXPECT_EQ(unix_ms_from_ticks(kUnixEpochTicks + 19'999), 1u);  // rounded down
}

TEST(OpenFile, VeryHiddenSheetsKeepTheirPositions) {
  const TempFile file(WorkbookBuilder()
                          .sheet("A", "")
                          .sheet("Secret", "", "veryHidden")
                          .sheet("C", "", "hidden")
                          .sheet("D", "")
                          .build());
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->sheet_list(),
            (std::vector<SheetInfo>{{0, "A", false}, {2, "C", true}, {3, "D", false}}));
  EXPECT_EQ(document->sheet_count(), 4u);
}

struct ActiveCase {
  const char* name;
  std::vector<std::string> states;  // per sheet: "", "hidden" or "veryHidden"
  std::optional<unsigned> active_tab;
  uint64_t active;
};

TEST(OpenFile, PicksTheActiveSheet) {
  const std::vector<ActiveCase> cases = {
      {"no active tab", {"", ""}, std::nullopt, 0},
      {"active tab visible", {"", "", ""}, 2, 2},
      {"active tab hidden", {"hidden", "hidden", "", ""}, 1, 2},
      {"active tab very hidden", {"veryHidden", "", ""}, 0, 1},
      {"every listed sheet hidden", {"veryHidden", "hidden", "hidden"}, 0, 1},
      {"active tab beyond the sheets", {"", ""}, 7, 0},
  };
  for (const ActiveCase& test : cases) {
    SCOPED_TRACE(test.name);
    WorkbookBuilder builder;
    for (size_t i = 0; i < test.states.size(); ++i) {
      builder.sheet("S" + std::to_string(i), "", test.states[i]);
    }
    if (test.active_tab) builder.active_tab(*test.active_tab);
    const TempFile file(builder.build());
    auto document = open_ok(file.path());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->active(), test.active);
  }
}

}  // namespace
}  // namespace lumacel
