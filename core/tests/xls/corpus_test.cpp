// Real .xls files from other producers: each opens or fails with a text,
// and every sheet of those that open reads without a crash; a few known
// values checked one by one.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_file.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

std::string corpus_path(const std::string& relative) {
  return (corpus_dir() / relative).string();
}

std::optional<std::string> cell_at(const xls::CellRange& range, uint32_t row, uint32_t col) {
  for (const auto& cell : range.cells()) {
    if (cell.row() == row && cell.col() == col) return describe(range, cell);
  }
  return std::nullopt;
}

TEST(XlsCorpus, EveryFileOpensOrFailsCleanlyAndEverySheetReads) {
  if (corpus_dir().empty()) GTEST_SKIP() << "no corpus";
  size_t opened = 0;
  for (const char* folder : {"xls", "odd", "encrypted", "not-workbook"}) {
    for (const auto& path : corpus_files(folder)) {
      auto workbook = xls::Workbook::open(path.string());
      if (!workbook) {
        EXPECT_FALSE(workbook.error().text.empty()) << path;
        continue;
      }
      ++opened;
      for (const auto& sheet : workbook->sheet_metadata()) {
        auto range = workbook->worksheet_range(sheet.name);
        if (!range) {
          EXPECT_FALSE(range.error().empty()) << path << " " << sheet.name;
        }
      }
    }
  }
  EXPECT_GT(opened, 40u);
}

TEST(XlsCorpus, EncryptedFilesFailWithTheirReason) {
  if (corpus_dir().empty()) GTEST_SKIP() << "no corpus";
  // Without a password, only the files saved with Excel's default password
  // open; every other encrypted one asks for its password.
  for (const auto& path : corpus_files("encrypted")) {
    if (path.extension() != ".xls") continue;
    const std::string name = path.filename().string();
    const bool default_password = name == "exceldatareader__protectedsheet-xxx.xls" ||
                                  name == "phpspreadsheet__pwtest.xls";
    auto workbook = xls::Workbook::open(path.string());
    ASSERT_EQ(workbook.has_value(), default_password) << path;
    if (!default_password) {
      EXPECT_EQ(workbook.error().kind, xls::OpenErrorKind::Password) << path;
    }
  }
}

TEST(XlsCorpus, KnownValues) {
  if (corpus_dir().empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    const char* sheet;
    uint32_t row, col;
    const char* expected;
  };
  const Case cases[] = {
      // 2000-01-01 in both date systems, each as its own serial.
      {"xls/poi__1900DateWindowing.xls", "Sheet1", 0, 0, "0,0 n 36526"},
      {"odd/poi__1904DateWindowing.xls", "Sheet1", 0, 0, "0,0 n 35064"},
      {"xls/calamine__date.xls", "Sheet1", 0, 0, "0,0 n 44197"},
      {"xls/calamine__date.xls", "Sheet1", 0, 1, "0,1 n 15"},
      {"xls/poi__rk.xls", "Sheet1", 0, 0, "0,0 n 1"},
      {"xls/phpspreadsheet__maccentraleurope.xls", "Arkusz1", 0, 0, "0,0 s NumerPolisy"},
      {"xls/phpspreadsheet__maccentraleurope.xls", "Arkusz1", 2, 0, "2,0 n 220695536930"},
      {"xls/calamine__sst_continue.xls", "Sheet1", 3, 0,
       "3,0 s This is a long string with a serial number at the end 0004"},
      // Excel 2.x to 4.0 worksheets: one sheet, cells of each version.
      {"xls/exceldatareader__as3xls_BIFF2.xls", "Sheet1", 1, 2, "1,2 n 37673"},
      {"xls/exceldatareader__as3xls_BIFF2.xls", "Sheet1", 0, 1, "0,1 s Hi"},
      {"xls/exceldatareader__as3xls_BIFF4.xls", "Sheet1", 0, 4, "0,4 n 21.04107572533686"},
      {"xls/exceldatareader__Test_git_issue_466_biff3.xls", "Sheet1", 0, 1, "0,1 e #N/A"},
      {"xls/sheetjs__crlf_CRLFX5_2.XLS", "Sheet1", 1, 1, "1,1 s abc\r\ndef"},
      {"xls/sheetjs__crlf_CRLFX5_3.XLS", "Sheet1", 1, 1, "1,1 s abc\r\ndef"},
      {"odd/xlrd__biff4_no_format_no_window2.xls", "Sheet1", 1, 1, "1,1 s DOG & CAT PRODUCTS"},
  };
  for (const Case& c : cases) {
    auto workbook = xls::Workbook::open(corpus_path(c.file));
    ASSERT_TRUE(workbook) << c.file << ": " << workbook.error().text;
    auto range = workbook->worksheet_range(c.sheet);
    ASSERT_TRUE(range) << c.file << ": " << range.error();
    EXPECT_EQ(cell_at(*range, c.row, c.col), c.expected) << c.file;
  }
}

TEST(XlsCorpus, SheetVisibility) {
  if (corpus_dir().empty()) GTEST_SKIP() << "no corpus";
  auto workbook = xls::Workbook::open(corpus_path("xls/calamine__any_sheets.xls"));
  ASSERT_TRUE(workbook) << workbook.error().text;
  std::vector<std::pair<std::string, xls::SheetVisibility>> sheets;
  for (const auto& sheet : workbook->sheet_metadata()) {
    sheets.emplace_back(sheet.name, sheet.visibility);
  }
  using V = xls::SheetVisibility;
  EXPECT_EQ(sheets, (std::vector<std::pair<std::string, V>>{{"Visible", V::Visible},
                                                            {"Hidden", V::Hidden},
                                                            {"VeryHidden", V::VeryHidden},
                                                            {"Chart", V::Visible}}));
}

}  // namespace
}  // namespace lumacel::testing
