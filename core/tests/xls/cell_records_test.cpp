// Cell records of a worksheet: how each value form is decoded, and what
// happens to records that are cut short or out of order.
#include <gtest/gtest.h>

#include "xls/cell_values.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

using Cells = std::vector<std::string>;

// Bit 0 of an RK divides by 100 and bit 1 marks a signed integer in the upper 30 bits. Without bit
// 1 those bits are the top of a double whose other bits are zero. So (12345 << 2) | 3 is the
// integer 12345 over 100, or 123.45.
TEST(XlsCellRecords, RkForms) {
  struct Case {
    uint32_t rk;
    double expected;
  };
  const Case cases[] = {
      {(42u << 2) | 2, 42.0},                                    // integer
      {static_cast<uint32_t>(-5 << 2) | 2, -5.0},                // negative integer
      {(12345u << 2) | 3, 123.45},                               // integer / 100
      {0x3FF80000u, 1.5},                                        // top of a double
      {0x3FF80000u | 1, 0.015},                                  // double / 100
      {0xC0240000u, -10.0},                                      // negative double
      {(0x1FFFFFFFu << 2) | 2, 536870911.0},                     // largest integer
  };
  for (const Case& c : cases) {
    // Compared exactly, so dividing by 100 must give the double nearest to the decimal value.
    EXPECT_EQ(xls::decode_rk(c.rk), c.expected) << std::hex << c.rk;
  }
}

// Expected cells read as row, column, kind and value, counted from 0. MULRK holds the row, the
// first column, pairs of style and RK, then the last column, so one record gives two cells. The
// blank records add nothing to the list.
TEST(XlsCellRecords, ValueRecordsOfEachKind) {
  const std::string cells =
      number_record(0, 0, 0, 3.25) + rk_record(0, 1, 0, (7u << 2) | 2) +
      biff_record(0x00BD, le16(1) + le16(2) + le16(0) + le32((1u << 2) | 2) + le16(0) +
                              le32((2u << 2) | 2) + le16(3)) +  // MULRK C2:D2
      bool_err_record(2, 0, 0, 1, false) + bool_err_record(2, 1, 0, 0, false) +
      biff_record(0x0204, le16(3) + le16(0) + le16(0) + unicode_string_8("label")) +
      biff_record(0x0201, le16(4) + le16(0) + le16(0)) +          // BLANK: no value
      biff_record(0x00BE, le16(4) + le16(1) + le16(0) + le16(0) + le16(2));  // MULBLANK
  EXPECT_EQ(sheet_cells(cells), (Cells{"0,0 n 3.25", "0,1 n 7", "1,2 n 1", "1,3 n 2",
                                       "2,0 b 1", "2,1 b 0", "3,0 s label"}));
}

TEST(XlsCellRecords, ErrorBytes) {
  const uint8_t bytes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x2B, 0x99};
  std::string cells;
  // Each byte gets its own row, so the expected list follows the order of the array; the unknown
  // 0x99 falls back to #ERROR!.
  for (uint16_t i = 0; i < std::size(bytes); ++i) cells += bool_err_record(i, 0, 0, bytes[i], true);
  EXPECT_EQ(sheet_cells(cells),
            (Cells{"0,0 e #NULL!", "1,0 e #DIV/0!", "2,0 e #VALUE!", "3,0 e #REF!",
                   "4,0 e #NAME?", "5,0 e #NUM!", "6,0 e #N/A", "7,0 e #DATA!",
                   "8,0 e #ERROR!"}));
}

// A text result is not in the FORMULA record but in a later STRING record, so the reader must
// remember which cell is waiting. The shared formula record in between must not end that wait,
// while the NUMBER at row 6 must: the stray STRING may neither fill row 5 nor change row 6.
TEST(XlsCellRecords, FormulaResults) {
  const std::string shared_formula = biff_record(0x04BC, std::string(10, '\0'));
  const std::string cells =
      formula_number_record(0, 0, 0, 2.5) +
      formula_special_record(1, 0, 0, 0, 0) + shared_formula +
      biff_record(0x0207, unicode_string_8("from STRING")) +
      formula_special_record(2, 0, 0, 1, 1) +
      formula_special_record(3, 0, 0, 2, 0x2A) +
      formula_special_record(4, 0, 0, 3, 0) +        // empty text: nothing
      formula_special_record(5, 0, 0, 0, 0) +        // its STRING never comes
      number_record(6, 0, 0, 1) +
      biff_record(0x0207, unicode_string_8("stray"));  // no formula waits: ignored
  EXPECT_EQ(sheet_cells(cells), (Cells{"0,0 n 2.5", "1,0 s from STRING", "2,0 b 1",
                                       "3,0 e #N/A", "6,0 n 1"}));
}

TEST(XlsCellRecords, LongFormulaTextGoesOnInContinue) {
  // 16-bit characters that switch to 8-bit ones in the CONTINUE record.
  const std::string wide = le16(u'\u00e9') + le16(u'\u4e2d');
  // The length 4 counts characters across both records. The first holds two 16-bit ones after flag
  // 1; CONTINUE opens with a flag byte of its own, 0, and then holds two 8-bit ones.
  const std::string cells = formula_special_record(0, 0, 0, 0, 0) +
                            biff_record(0x0207, le16(4) + "\x01" + wide) +
                            biff_record(0x003C, std::string("\x00", 1) + "ab");
  EXPECT_EQ(sheet_cells(cells), (Cells{"0,0 s \u00e9\u4e2dab"}));
}

// The cut records each name a different column of row 0, so one decoded by mistake would show up
// as an extra cell there. The MULRK keeps its whole pair, the 9, and loses only the half pair; the
// NUMBER at the end shows that reading goes on.
TEST(XlsCellRecords, RecordsTooShortAreSteppedOver) {
  const std::string head = le16(0) + le16(0) + le16(0);
  const std::string cells =
      biff_record(0x0203, head + std::string(2, '\0')) +                // NUMBER without its value
      biff_record(0x0203, le16(0) + le16(1)) +                // shorter than a cell head
      biff_record(0x027E, le16(0) + le16(2) + le16(0) + "\x01") +  // RK cut short
      biff_record(0x00FD, le16(0) + le16(3) + le16(0) + "\x01\x00") +  // LABELSST cut
      biff_record(0x0205, le16(0) + le16(4) + le16(0) + "\x01") +      // BOOLERR cut
      biff_record(0x0006, le16(0) + le16(5) + le16(0) + "\x01\x02") +  // FORMULA cut
      // MULRK with one whole pair and half of the next one.
      biff_record(0x00BD, le16(1) + le16(0) + le16(0) + le32((9u << 2) | 2) + le16(0)) +
      number_record(2, 0, 0, 8);
  EXPECT_EQ(sheet_cells(cells), (Cells{"1,0 n 9", "2,0 n 8"}));
}

TEST(XlsCellRecords, StreamCutInsideARecordKeepsEarlierCells) {
  const std::string stream =
      workbook_stream("", {BiffSheet{"S", number_record(0, 0, 0, 1) + number_record(1, 0, 0, 2)}});
  // Drop the EOF and half of the last NUMBER.
  const std::string cut = stream.substr(0, stream.size() - 4 - 9);
  // The EOF record is a bare 4-byte header. A NUMBER takes 18 bytes, 4 of header and 14 of data,
  // so cutting 9 more leaves half of it. Opening and reading must both succeed on what remains.
  const auto workbook = open_stream(cut);
  auto range = workbook.worksheet_range("S");
  ASSERT_TRUE(range);
  EXPECT_EQ(describe(*range), (Cells{"0,0 n 1"}));
}

TEST(XlsCellRecords, OutOfOrderAndRepeatedCellsComeOutRowMajorOnce) {
  // Cell 0,2 comes twice and the later value, 4, wins over 2. Row 3 arrives before row 0 and its
  // columns in reverse, so the reader has to sort.
  const std::string cells = number_record(3, 1, 0, 1) + number_record(0, 2, 0, 2) +
                            number_record(3, 0, 0, 3) + number_record(0, 2, 0, 4);
  const auto workbook = open_stream(workbook_stream("", {BiffSheet{"S", cells}}));
  auto range = workbook.worksheet_range("S");
  ASSERT_TRUE(range);
  EXPECT_EQ(describe(*range), (Cells{"0,2 n 4", "3,0 n 3", "3,1 n 1"}));
  // The bounds are those of the rectangle around the cells: column 0 comes from cell 3,0 and
  // column 2 from cell 0,2, though neither row fills both.
  EXPECT_EQ(range->first_row(), 0u);
  EXPECT_EQ(range->last_row(), 3u);
  EXPECT_EQ(range->first_col(), 0u);
  EXPECT_EQ(range->last_col(), 2u);
}

// The chart has its own BOF and EOF inside the sheet. Its cell at 9,9 must not leak into the
// sheet, and its EOF must not end the sheet, or the cell at 1,0 would be lost.
TEST(XlsCellRecords, EmbeddedChartSubstreamIsSteppedOver) {
  const std::string chart = biff_record(0x0809, le16(0x0600) + le16(0x20) + std::string(12, '\0')) +
                            number_record(9, 9, 0, 99) + biff_record(0x000A, "");
  EXPECT_EQ(sheet_cells(number_record(0, 0, 0, 1) + chart + number_record(1, 0, 0, 2)),
            (Cells{"0,0 n 1", "1,0 n 2"}));
}

TEST(XlsCellRecords, UnknownSheetAndMisplacedSheetFail) {
  std::string stream = workbook_stream("", {BiffSheet{"S", number_record(0, 0, 0, 1)}});
  const auto workbook = open_stream(stream);
  auto missing = workbook.worksheet_range("T");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no sheet named \"T\"");

  // Point the BOUNDSHEET past the stream's end.
  const size_t offset_at = stream.find(std::string("\x85\x00", 2)) + 4;
  // The search finds the BOUNDSHEET type 0x0085 in little-endian order, and the 4 added steps over
  // type and size to the sheet's offset. Replacing 4 bytes with 4 keeps the rest of the stream in
  // place. The error is expected from reading the sheet, not from opening the workbook.
  stream.replace(offset_at, 4, le32(0x7FFFFFFF));
  auto outside = open_stream(stream).worksheet_range("S");
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error(), "sheet \"S\" starts outside the workbook stream");
}

}  // namespace
}  // namespace lumacel::testing
