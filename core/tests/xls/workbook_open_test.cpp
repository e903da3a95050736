// Opening legacy workbooks: the sheet list, the password state, the errors
// of files that are not workbooks, Excel 95 text in its code page, and
// which numbers are dates.
#include <gtest/gtest.h>

#include <map>

#include "support/cfb_writer.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

using Cells = std::vector<std::string>;
using xls::OpenErrorKind;
using xls::SheetVisibility;

Result<xls::Workbook, xls::OpenError> open_file_bytes(const std::string& bytes) {
  return xls::Workbook::open_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST(XlsWorkbookOpen, SheetsInOrderWithVisibility) {
  const auto workbook = open_stream(workbook_stream(
      "", {BiffSheet{"First", ""}, BiffSheet{"Hidden", "", 1}, BiffSheet{"Very", "", 2},
           BiffSheet{"Chart", "", 0, 2}}));
  const auto& sheets = workbook.sheet_metadata();
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_EQ(sheets[0].name, "First");
  EXPECT_EQ(sheets[0].visibility, SheetVisibility::Visible);
  EXPECT_EQ(sheets[1].visibility, SheetVisibility::Hidden);
  EXPECT_EQ(sheets[2].visibility, SheetVisibility::VeryHidden);
  EXPECT_EQ(sheets[3].type, xls::SheetType::Chart);
  auto chart = workbook.worksheet_range("Chart");
  ASSERT_TRUE(chart);
  EXPECT_TRUE(chart->empty());
  EXPECT_EQ(workbook.version(), xls::BiffVersion::Biff8);
}

TEST(XlsWorkbookOpen, FilePassMeansPasswordProtected) {
  const std::string stream =
      workbook_stream(biff_record(0x002F, le16(1) + le16(1) + le16(1) + std::string(48, '\x5A')),
                      {BiffSheet{"S", ""}});
  auto workbook = open_file_bytes(xls_file(stream));
  ASSERT_FALSE(workbook);
  EXPECT_EQ(workbook.error().kind, OpenErrorKind::Password);
  EXPECT_EQ(workbook.error().text, "workbook is password-protected");
}

TEST(XlsWorkbookOpen, FilesThatAreNotWorkbooks) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const std::string biff4_workbook = biff_record(0x0409, le16(0) + le16(0x100)) +
                                     biff_record(0x000A, "");
  const std::string biff3_encrypted = biff_record(0x0209, le16(0) + le16(0x10)) +
                                      biff_record(0x002F, le16(0x1234) + le16(0x5678)) +
                                      biff_record(0x000A, "");
  const Case cases[] = {
      {"Excel 4.0 workbook of several sheets", biff4_workbook,
       "Excel 4.0 workbooks of several sheets (BIFF4W) are not supported; "
       "save each sheet on its own or as a later .xls"},
      {"encrypted Excel 3.0 worksheet", biff3_encrypted,
       "encrypted Excel 2.x to 4.0 worksheets are not supported"},
      {"bare BIFF8 stream", workbook_stream("", {}),
       "a bare BIFF stream without its compound file is not supported"},
      {"text file", "Name,Qty\n", "not an Excel workbook: the file is not a compound file"},
      {"other compound document", write_cfb({CfbStream{"WordDocument", "x"}}).bytes,
       "not an Excel workbook: no Workbook or Book stream"},
      {"workbook stream of another kind", xls_file("hello, world"),
       "workbook stream does not start with a BOF record"},
      {"empty workbook stream", xls_file(""), "workbook stream is empty or cut short"},
      {"BOF too short", xls_file(biff_record(0x0809, "\x00")), "BOF record is too short"},
  };
  for (const Case& c : cases) {
    auto workbook = open_file_bytes(c.bytes);
    ASSERT_FALSE(workbook) << c.what;
    EXPECT_EQ(workbook.error().kind, OpenErrorKind::Corrupt) << c.what;
    EXPECT_EQ(workbook.error().text, c.text) << c.what;
  }
}

TEST(XlsWorkbookOpen, MissingFileIsAnIoError) {
  auto workbook = xls::Workbook::open("/nonexistent/folder/book.xls");
  ASSERT_FALSE(workbook);
  EXPECT_EQ(workbook.error().kind, OpenErrorKind::Io);
}

TEST(XlsWorkbookOpen, Excel95TextInItsCodePage) {
  // Windows-1251: "Лист" as a sheet name, "Привет" in a LABEL, "Да" as a
  // formula's text; the code page record comes after the sheet list.
  const std::string sheet_name = "\xCB\xE8\xF1\xF2";
  const std::string hello = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const std::string cells =
      biff_record(0x0204, le16(0) + le16(0) + le16(0) + le16(6) + hello) +
      formula_special_record(1, 0, 0, 0, 0) + biff_record(0x0207, le16(2) + "\xC4\xE0") +
      biff_record(0x00D6, le16(2) + le16(0) + le16(0) + le16(1) + "z" + "\x01" + "\x00\x00");
  std::string stream = workbook_stream("", {BiffSheet{sheet_name, cells}}, 0x0500);
  // Insert CODEPAGE 1251 just before the globals' EOF.
  const std::string codepage = biff_record(0x0042, le16(1251));
  const size_t globals_eof = stream.find(std::string("\x0A\x00\x00\x00", 4));
  stream.insert(globals_eof, codepage);
  // The BOUNDSHEET offset moved by the inserted record.
  const size_t offset_at = stream.find(std::string("\x85\x00", 2)) + 4;
  const uint32_t old_offset = static_cast<uint8_t>(stream[offset_at]) |
                              (static_cast<uint8_t>(stream[offset_at + 1]) << 8);
  stream.replace(offset_at, 4, le32(old_offset + static_cast<uint32_t>(codepage.size())));

  const auto workbook = open_stream(stream, "Book");
  EXPECT_EQ(workbook.version(), xls::BiffVersion::Biff5);
  EXPECT_EQ(workbook.code_page(), 1251);
  ASSERT_EQ(workbook.sheet_metadata().size(), 1u);
  EXPECT_EQ(workbook.sheet_metadata()[0].name, "\u041b\u0438\u0441\u0442");
  auto range = workbook.worksheet_range("\u041b\u0438\u0441\u0442");
  ASSERT_TRUE(range);
  EXPECT_EQ(describe(*range),
            (Cells{"0,0 s \u041f\u0440\u0438\u0432\u0435\u0442", "1,0 s \u0414\u0430",
                   "2,0 s z"}));
}

TEST(XlsWorkbookOpen, CodePagesToCharsets) {
  EXPECT_EQ(xls::CodePageDecoder(1252).charset(), "CP1252");
  EXPECT_EQ(xls::CodePageDecoder(10000).charset(), "MACINTOSH");
  EXPECT_EQ(xls::CodePageDecoder(4242).charset(), "CP1252");  // unknown: the default
  std::string out;
  xls::CodePageDecoder(932).append(out, std::vector<uint8_t>{0x93, 0xFA, 0x96, 0x7B, 0x41});
  EXPECT_EQ(out, "\u65e5\u672cA");
  out.clear();
  xls::CodePageDecoder(1252).append(out, std::vector<uint8_t>{0x80, 0x81, 0xE9});
  EXPECT_EQ(out, "\u20ac\uFFFD\u00e9");
}

std::string date_globals(bool date1904) {
  // XF 0 General, 1 built-in date 14, 2 custom date 164, 3 custom number 165,
  // 4 built-in 4 (#,##0.00), 5 custom date with a text section (parser
  // refuses it), 6 built-in time 21.
  std::string globals = date1904 ? biff_record(0x0022, le16(1)) : "";
  globals += biff_record(0x041E, le16(164) + unicode_string_8("yyyy\\-mm\\-dd"));
  globals += biff_record(0x041E, le16(165) + unicode_string_8("0.00\" days\""));
  globals += biff_record(0x041E, le16(166) + unicode_string_8("[$-409]d-mmm-yy;@"));
  for (uint16_t format : {0, 14, 164, 165, 4, 166, 21}) globals += xf_record(format);
  return globals;
}

// Every value record keeps its XF, the index the format table is built by;
// the XFs name format ids and the FORMAT records their codes.
TEST(XlsWorkbookOpen, CellsKeepTheirXfAndTheXfsTheirFormats) {
  std::string cells;
  for (uint16_t xf = 0; xf < 7; ++xf) cells += number_record(xf, 0, xf, 45322);
  cells += formula_number_record(7, 0, 1, 45322.5) + rk_record(8, 0, 2, (100u << 2) | 2) +
           number_record(9, 0, 42, 1) +  // an XF the workbook lacks
           bool_err_record(10, 0, 3, 1, false) + formula_special_record(11, 0, 5, 2, 0x07) +
           formula_special_record(12, 0, 6, 0, 0) + biff_record(0x0207, unicode_string_8("t"));
  const auto workbook =
      open_stream(workbook_stream(date_globals(false), {BiffSheet{"S", cells}}));
  auto range = workbook.worksheet_range("S");
  ASSERT_TRUE(range);
  EXPECT_EQ(describe_with_xf(*range),
            (Cells{"0,0 n 45322 xf 0", "1,0 n 45322 xf 1", "2,0 n 45322 xf 2", "3,0 n 45322 xf 3",
                   "4,0 n 45322 xf 4", "5,0 n 45322 xf 5", "6,0 n 45322 xf 6",
                   "7,0 n 45322.5 xf 1", "8,0 n 100 xf 2", "9,0 n 1 xf 42", "10,0 b 1 xf 3",
                   "11,0 e #DIV/0! xf 5", "12,0 s t xf 6"}));
  EXPECT_EQ(workbook.xf_formats(), (std::vector<uint32_t>{0, 14, 164, 165, 4, 166, 21}));
  EXPECT_EQ(workbook.format_codes(),
            (std::map<uint32_t, std::string>{{164, "yyyy\\-mm\\-dd"},
                                             {165, "0.00\" days\""},
                                             {166, "[$-409]d-mmm-yy;@"}}));
}

// Dates stay the serials saved in the workbook's own system; the document
// renders them with the workbook's date system.
TEST(XlsWorkbookOpen, Dates1904KeepTheirSavedSerials) {
  const std::string cells = number_record(0, 0, 1, 43860) + number_record(1, 0, 0, 43860);
  const auto workbook =
      open_stream(workbook_stream(date_globals(true), {BiffSheet{"S", cells}}));
  EXPECT_TRUE(workbook.date1904());
  auto range = workbook.worksheet_range("S");
  ASSERT_TRUE(range);
  EXPECT_EQ(describe_with_xf(*range), (Cells{"0,0 n 43860 xf 1", "1,0 n 43860 xf 0"}));
}

}  // namespace
}  // namespace lumacel::testing
