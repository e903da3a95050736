// Legacy .xls workbooks as documents: the sheet list, the open problems and
// how loaded cells render.
#include <gtest/gtest.h>

#include <filesystem>

#include "doc/document.h"
#include "format/format_parser.h"
#include "format/render_number.h"
#include "locale/date_pattern.h"
#include "doc_fixture.h"
#include "support/biff_writer.h"
#include "support/cfb_writer.h"
#include "support/temp_file.h"

namespace lumacel {
namespace {

using namespace testing;

std::string legacy_book(const std::string& cells, const std::string& globals_extra = "") {
  // XF 0 General, XF 1 the built-in date format 15 (d-mmm-yy).
  const std::string sst = biff_record(0x00FC, le32(1) + le32(1) + unicode_string_8("text"));
  const std::string globals = globals_extra + sst + xf_record(0) + xf_record(15);
  return xls_file(workbook_stream(
      globals, {BiffSheet{"Data", cells}, BiffSheet{"Hidden", "", 1}, BiffSheet{"Secret", "", 2},
                BiffSheet{"Last", number_record(0, 0, 0, 7)}}));
}

OpenFailure failure_of(const std::string& bytes) {
  const TempFile file(bytes, ".xls");
  auto opened = open_file(file.path());
  if (opened) {
    ADD_FAILURE() << "opened";
    return {};
  }
  return opened.error();
}

TEST(LegacyDocument, ListsSheetsWithoutVeryHiddenOnes) {
  const TempFile file(legacy_book(""), ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  const OpenResult result = document->open_result();
  EXPECT_FALSE(result.basic_formats);
  EXPECT_FALSE(result.is_protected);
  ASSERT_EQ(result.sheets.size(), 3u);
  EXPECT_EQ(result.sheets[0].name, "Data");
  EXPECT_FALSE(result.sheets[0].hidden);
  EXPECT_EQ(result.sheets[1].name, "Hidden");
  EXPECT_TRUE(result.sheets[1].hidden);
  EXPECT_EQ(result.sheets[2].name, "Last");
  EXPECT_EQ(result.sheets[2].index, 3u);
  EXPECT_EQ(result.active, 0u);
  EXPECT_EQ(document->sheet_count(), 4u);
}

TEST(LegacyDocument, CellsRenderAsTheApplicationShowsThem) {
  const std::string cells = rk_record(0, 0, 0, (42u << 2) | 2) + number_record(0, 1, 1, 45322) +
                            label_sst_record(0, 2, 0, 0) + bool_err_record(0, 3, 0, 1, false) +
                            bool_err_record(0, 4, 0, 0x2A, true) +
                            bool_err_record(0, 5, 0, 0x2B, true) +
                            number_record(2, 0, 0, 0.5);
  const TempFile file(legacy_book(cells), ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = wait_done(*document, 0);
  EXPECT_FALSE(status.error) << *status.error;
  EXPECT_EQ(status.rows, 3u);
  EXPECT_EQ(status.estimated_rows, 3u);
  EXPECT_EQ(status.cells, 7u);
  EXPECT_EQ(document->sheet_state(0)->rows_seen.load(), 3u);
  EXPECT_EQ(decode_window(document->read_window(0, 0, 1, 0, 6)),
            (std::vector<WindowCell>{{CellKind::NUMBER, "42"},
                                     {CellKind::NUMBER, "31-Jan-24"},
                                     {CellKind::TEXT, "text"},
                                     {CellKind::BOOL, "TRUE"},
                                     {CellKind::ERROR, "#N/A"},
                                     {CellKind::TEXT, "#DATA!"}}));
  ASSERT_TRUE(document->formats());
  EXPECT_EQ(document->formats()->size(), 2u);
}

TEST(LegacyDocument, Dates1904ShowTheApplicationsDates) {
  const std::string cells = number_record(0, 0, 1, 43860);
  const TempFile file(legacy_book(cells, biff_record(0x0022, le16(1))), ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->date1904());
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  EXPECT_EQ(decode_window(document->read_window(0, 0, 1, 0, 1)),
            (std::vector<WindowCell>{{CellKind::NUMBER, "31-Jan-24"}}));
}

// The workbook's own formats, by XF: built-in ids, the locale's short date,
// codes of FORMAT records (one of them redefining a built-in id), a text
// section for a text cell, in Excel 97 and Excel 95 workbooks and in both
// date systems.
std::string formats_book(uint16_t version, bool date1904, double date) {
  const bool biff8 = version == 0x0600;
  auto format = [&](uint16_t id, const std::string& code) {
    const std::string text = biff8 ? unicode_string_8(code)
                                   : std::string(1, static_cast<char>(code.size())) + code;
    return biff_record(0x041E, le16(id) + text);
  };
  auto label = [&](uint16_t row, uint16_t xf, const std::string& text) {
    const std::string body =
        biff8 ? unicode_string_8(text) : le16(static_cast<uint16_t>(text.size())) + text;
    return biff_record(0x0204, le16(row) + le16(0) + le16(xf) + body);
  };
  std::string globals = date1904 ? biff_record(0x0022, le16(1)) : "";
  globals += format(7, "\xA3#,##0.00;\\-\xA3#,##0.00");  // Latin-1 and code page 1252
  globals += format(164, "0.0,\"K\"") + format(165, "dddd, mmmm d, yyyy") +
             format(166, "\"Name: \"@");
  for (uint16_t id : {0, 14, 10, 7, 164, 165, 166, 12, 49}) globals += xf_record(id);
  const std::string cells = number_record(0, 0, 1, date) + number_record(1, 0, 2, 0.12345) +
                            number_record(2, 0, 3, -1234.5) + number_record(3, 0, 4, 1234) +
                            number_record(4, 0, 5, date) + label(5, 6, "Ann") +
                            number_record(6, 0, 7, 1.25) + number_record(7, 0, 8, 2.5) +
                            number_record(8, 0, 0, 0.5);
  return xls_file(workbook_stream(globals, {BiffSheet{"Data", cells}}, version));
}

TEST(LegacyDocument, NumbersShowThroughTheWorkbooksFormats) {
  const std::string short_date =
      render_number(*parse_format(locale_date_pattern()), 45322, false);
  const std::vector<WindowCell> expected = {
      {CellKind::NUMBER, short_date},
      {CellKind::NUMBER, "12.35%"},
      {CellKind::NUMBER, "-\xC2\xA3" "1,234.50"},  // the workbook's code for id 7
      {CellKind::NUMBER, "1.2K"},
      {CellKind::NUMBER, "Wednesday, January 31, 2024"},
      {CellKind::TEXT, "Name: Ann"},
      {CellKind::NUMBER, "1 1/4"},
      {CellKind::NUMBER, "2.5"},  // @ shows numbers in General form
      {CellKind::NUMBER, "0.5"},
  };
  const struct {
    uint16_t version;
    bool date1904;
    double date;  // 2024-01-31 in the workbook's date system
  } cases[] = {{0x0600, false, 45322}, {0x0600, true, 43860}, {0x0500, false, 45322},
               {0x0500, true, 43860}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << std::hex << c.version << " 1904 "
                                      << c.date1904);
    const TempFile file(formats_book(c.version, c.date1904, c.date), ".xls");
    auto document = open_ok(file.path());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->date1904(), c.date1904);
    ASSERT_TRUE(document->load_sheet(0));
    wait_done(*document, 0);
    std::vector<WindowCell> shown;
    for (uint32_t row = 0; row < expected.size(); ++row) {
      auto cell = decode_window(document->read_window(0, row, row + 1, 0, 1));
      ASSERT_EQ(cell.size(), 1u);
      shown.push_back(cell[0]);
    }
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(document->formats());
    EXPECT_EQ(document->formats()->find(4)->name, "0.0,\"K\"");
  }
}

// An Excel 4.0 file: its one sheet takes the file's name, and its cells
// show through its own formats, numbered by position, in its date system.
TEST(LegacyDocument, Excel4WorksheetsShowThroughTheirFormats) {
  auto format = [](const std::string& code) {
    return biff_record(0x041E, le16(0) + std::string(1, static_cast<char>(code.size())) + code);
  };
  auto xf = [](uint8_t number_format) {
    return biff_record(0x0443, std::string(1, '\0') + static_cast<char>(number_format) +
                                   std::string(10, '\0'));
  };
  const std::string records =
      biff_record(0x0022, le16(1)) + format("General") + format("0.00%") +
      format("\"$\"#,##0.00;\\(\"$\"#,##0.00\\)") + format("d-mmm-yy") + xf(0) + xf(1) +
      xf(2) + xf(3) + number_record(0, 0, 1, 0.125) + number_record(0, 1, 2, -1234.5) +
      number_record(0, 2, 3, 43860) + number_record(0, 3, 0, 7);
  const TempFile file(old_worksheet_stream(4, records), ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  const OpenResult result = document->open_result();
  ASSERT_EQ(result.sheets.size(), 1u);
  EXPECT_EQ(result.sheets[0].name, std::filesystem::path(file.path()).stem().string());
  EXPECT_TRUE(document->date1904());
  ASSERT_TRUE(document->load_sheet(0));
  wait_done(*document, 0);
  EXPECT_EQ(decode_window(document->read_window(0, 0, 1, 0, 4)),
            (std::vector<WindowCell>{{CellKind::NUMBER, "12.50%"},
                                     {CellKind::NUMBER, "($1,234.50)"},
                                     {CellKind::NUMBER, "31-Jan-24"},
                                     {CellKind::NUMBER, "7"}}));
}

TEST(LegacyDocument, ASheetThatCannotBeReadFailsAlone) {
  std::string bytes = workbook_stream("", {BiffSheet{"Data", number_record(0, 0, 0, 1)}});
  const size_t offset_at = bytes.find(std::string("\x85\x00", 2)) + 4;
  bytes.replace(offset_at, 4, le32(0x7FFFFFFF));
  const TempFile file(xls_file(bytes), ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  ASSERT_TRUE(document->load_sheet(0));
  const SheetStatus status = wait_done(*document, 0);
  ASSERT_TRUE(status.error);
  EXPECT_EQ(*status.error, "parse: sheet \"Data\" starts outside the workbook stream");
}

TEST(LegacyDocument, OpenProblems) {
  // RC4 (version 1.1) with a verifier no password we try matches: a password
  // would open it.
  const std::string file_pass =
      biff_record(0x002F, le16(1) + le16(1) + le16(1) + std::string(48, '\x11'));
  EXPECT_EQ(failure_of(xls_file(workbook_stream(file_pass, {BiffSheet{"S", ""}}))),
            (OpenFailure{OpenProblem::Password, "password-protected .xls", true}));
  // An encryption we do not know: the password problem names it, and no
  // password is asked for.
  const std::string unknown = biff_record(0x002F, le16(1) + le16(9) + le16(9));
  EXPECT_EQ(failure_of(xls_file(workbook_stream(unknown, {BiffSheet{"S", ""}}))),
            (OpenFailure{OpenProblem::Password,
                         "password-protected .xls (RC4 encryption version 9.9)", false}));
  EXPECT_EQ(failure_of(write_cfb({CfbStream{"WordDocument", "x"}}).bytes),
            (OpenFailure{OpenProblem::Corrupt,
                         "not an Excel workbook: no Workbook or Book stream"}));
  EXPECT_EQ(failure_of(xls_file(workbook_stream("", {BiffSheet{"S", "", 2}}))),
            (OpenFailure{OpenProblem::Corrupt, "workbook has no visible sheets"}));
}

// Two sheets may share a name in a legacy workbook; each loads its own cells.
TEST(LegacyDocument, SheetsWithOneNameLoadTheirOwnCells) {
  const std::string stream = workbook_stream(
      "", {BiffSheet{"Twin", number_record(0, 0, 0, 1)}, BiffSheet{"Twin", number_record(0, 0, 0, 2)}});
  const TempFile file(xls_file(stream), ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);
  for (uint64_t sheet : {1u, 0u}) {
    ASSERT_TRUE(document->load_sheet(sheet));
    wait_done(*document, sheet);
    EXPECT_EQ(decode_window(document->read_window(sheet, 0, 1, 0, 1)),
              (std::vector<WindowCell>{{CellKind::NUMBER, std::to_string(sheet + 1)}}))
        << "sheet " << sheet;
  }
}

// A legacy load streams through the sheet's writer: a cancel (or close) stops
// it at the next row, keeping only completed batches, where it once ran the
// whole sheet under one store lock. The sheet is large enough that the range
// alone takes far longer to build than the test takes to cancel.
TEST(LegacyDocument, CancelAndCloseStopALoadPartWay) {
  constexpr uint16_t kRows = 60'000;
  std::string cells;
  for (uint16_t row = 0; row < kRows; ++row) {
    for (uint16_t col = 0; col < 4; ++col) cells += number_record(row, col, 0, row);
  }
  const TempFile file(xls_file(workbook_stream("", {BiffSheet{"Big", cells},
                                                    BiffSheet{"Big too", cells}})),
                      ".xls");
  auto document = open_ok(file.path());
  ASSERT_TRUE(document);

  ASSERT_TRUE(document->load_sheet(0));
  document->cancel_load(0);
  SheetStatus status = wait_done(*document, 0);
  EXPECT_TRUE(status.cancelled);
  EXPECT_FALSE(status.error);
  EXPECT_LT(status.rows, kRows);

  ASSERT_TRUE(document->load_sheet(1));
  document->close();
  status = wait_done(*document, 1);
  EXPECT_TRUE(status.cancelled);
  EXPECT_FALSE(status.error);
  EXPECT_LT(status.rows, kRows);
}

TEST(LegacyDocument, PasswordProtectedCorpusFiles) {
  size_t checked = 0;
  for (const auto& path : corpus_files("encrypted")) {
    if (path.extension() != ".xls") continue;
    ++checked;
    auto opened = open_file(path.string());
    // Saved with Excel's default password: opens without one, as protected.
    const std::string name = path.filename().string();
    if (name == "exceldatareader__protectedsheet-xxx.xls" || name == "phpspreadsheet__pwtest.xls") {
      ASSERT_TRUE(opened) << path;
      EXPECT_TRUE((*opened)->open_result().is_protected);
      continue;
    }
    ASSERT_FALSE(opened) << path;
    EXPECT_EQ(opened.error(),
              (OpenFailure{OpenProblem::Password, "password-protected .xls", true}))
        << path;
  }
  if (corpus_files("encrypted").empty()) GTEST_SKIP() << "corpus not present";
  EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace lumacel
