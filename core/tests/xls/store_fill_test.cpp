// A legacy range put into a sheet store through the sheet's writer: styles,
// texts, error codes, progress as the rows go, and the cancel flag.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "xls/store_fill.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

// Puts sheet 0 of a workbook made of globals and one sheet of cells into
// state through a sheet writer, flushed and finished.
::testing::AssertionResult fill_sheet(const std::string& globals, const std::string& cells,
                                      SheetState& state) {
  const auto workbook = open_stream(workbook_stream(globals, {BiffSheet{"S", cells}}));
  auto range = workbook.worksheet_range_at(0);
  if (!range) return ::testing::AssertionFailure() << "the sheet's range cannot be read";
  SheetWriter writer(state);
  const std::atomic<bool> cancelled{false};
  if (xls::write_range(*range, writer, cancelled) != xls::FillEnd::Complete) {
    return ::testing::AssertionFailure() << "the fill did not complete";
  }
  writer.flush();
  if (writer.error()) return ::testing::AssertionFailure() << "the writer failed";
  writer.finish();
  return ::testing::AssertionSuccess();
}

TEST(XlsStoreFill, EachValueKindBecomesItsStoredValue) {
  const std::string sst = biff_record(0x00FC, le32(1) + le32(1) + unicode_string_8("shared"));
  const std::string globals = sst + xf_record(0) + xf_record(14);
  const std::string cells = number_record(0, 0, 0, 42) + number_record(0, 1, 1, 45322) +
                            label_sst_record(1, 0, 1, 0) + bool_err_record(1, 1, 0, 1, false) +
                            bool_err_record(2, 0, 0, 0x2A, true) +
                            bool_err_record(2, 1, 0, 0x2B, true);
  const auto workbook = open_stream(workbook_stream(globals, {BiffSheet{"S", cells}}));
  auto range = workbook.worksheet_range("S");
  ASSERT_TRUE(range);

  SheetState state;
  SheetWriter writer(state);
  const std::atomic<bool> cancelled{false};
  ASSERT_EQ(xls::write_range(*range, writer, cancelled), xls::FillEnd::Complete);
  writer.flush();
  ASSERT_FALSE(writer.error());
  EXPECT_EQ(state.rows_seen.load(), 3u);
  const auto access = state.read_store();
  const SheetStore& store = *access;
  EXPECT_EQ(store.cells(), 6u);

  // Each cell's style is its XF index.
  const StoredCell integer = store.get_cell(0, 0);
  EXPECT_EQ(integer.value(), CellValue::number(42));
  EXPECT_EQ(integer.style, 0);
  const StoredCell date = store.get_cell(0, 1);
  EXPECT_EQ(date.value(), CellValue::number(45322));
  EXPECT_EQ(date.style, 1);
  const StoredCell text = store.get_cell(1, 0);
  ASSERT_EQ(text.cell_tag(), CellTag::PooledString);
  EXPECT_EQ(store.strings().text(text.index), "shared");
  EXPECT_EQ(text.style, 1);
  const StoredCell boolean = store.get_cell(1, 1);
  EXPECT_EQ(boolean.value(), CellValue::boolean(true));
  const StoredCell na = store.get_cell(2, 0);
  EXPECT_EQ(na.value(), CellValue::error(ErrorCode::NA));
  const StoredCell pending = store.get_cell(2, 1);
  ASSERT_EQ(pending.cell_tag(), CellTag::PooledString);
  EXPECT_EQ(store.strings().text(pending.index), "#DATA!");
}

// ROW: row, first and last column, height, two spare words, flags.
std::string row_record(uint16_t row, uint16_t twips, bool hidden = false) {
  return biff_record(0x0208, le16(row) + le16(0) + le16(1) + le16(twips) + le16(0) + le16(0) +
                                 le32(hidden ? 0x0120 : 0x0100));
}

std::string merged_cells(const std::vector<std::array<uint16_t, 4>>& ranges, uint16_t count) {
  std::string data = le16(count);
  for (const auto& r : ranges) data += le16(r[0]) + le16(r[1]) + le16(r[2]) + le16(r[3]);
  return biff_record(0x00E5, data);
}

// Row heights, hidden rows, column widths, merges and gridlines reach the
// sheet as the package readers give them: a height equal to the default is
// not kept, rows without cells keep theirs, rows out of order are put in
// order, and faulty merges are left out.
TEST(XlsStoreFill, TheSheetsLayoutReachesTheSheet) {
  const std::string cells =
      biff_record(0x0225, le16(0) + le16(255)) +                                  // default 12.75 pt
      biff_record(0x007D, le16(1) + le16(2) + le16(20 * 256) + le16(15) + le16(0) + le16(0)) +
      biff_record(0x007D, le16(4) + le16(4) + le16(8 * 256) + le16(15) + le16(1) + le16(0)) +
      biff_record(0x007D, le16(9) + le16(3) + le16(256) + le16(15) + le16(1) + le16(0)) +  // backwards
      row_record(1, 255) + row_record(0, 600) + row_record(3, 255, true) +
      number_record(0, 0, 0, 1) + number_record(1, 0, 0, 2) + number_record(5, 0, 0, 3) +
      row_record(7, 400) +
      biff_record(0x023E, le16(0x06B4 & ~0x0002) + std::string(16, '\0')) +          // no gridlines
      biff_record(0x023E, le16(0x06B6) + std::string(16, '\0')) +                    // a later window
      merged_cells({{0, 0, 0, 3}, {2, 4, 1, 2}, {3, 3, 3, 3}, {5, 4, 0, 1}, {1, 1, 1, 1}}, 9);
  SheetState state;
  ASSERT_TRUE(fill_sheet(xf_record(0), cells, state));

  EXPECT_EQ(state.merges(), (std::vector<MergeRange>{{0, 0, 0, 3}, {2, 1, 4, 2}}));
  EXPECT_EQ(state.default_row_twips.load(), 255);
  EXPECT_EQ(state.row_heights(0), (std::vector<RowHeight>{{0, 600}, {7, 400}}));
  EXPECT_TRUE(state.gridlines_hidden.load());
  const auto access = state.read_store();
  EXPECT_EQ(access->hidden_rows(), (std::vector<uint32_t>{3}));
  const ColumnLayout& columns = access->columns();
  ASSERT_EQ(columns.widths().size(), 2u);
  EXPECT_EQ(columns.widths()[0].first, 1u);
  EXPECT_EQ(columns.widths()[0].last, 2u);
  EXPECT_FLOAT_EQ(columns.widths()[0].width, 20.0f);
  EXPECT_EQ(columns.widths()[1].first, 4u);
  EXPECT_FLOAT_EQ(columns.widths()[1].width, 8.0f);
  EXPECT_EQ(columns.hidden(), (std::vector<uint32_t>{4}));
}

// Cells with a format and no value (BLANK, MULBLANK), rows formatted as a
// whole (ROW flag 0x80 with its XF) and columns' XFs reach the sheet as
// formatted blanks, in reading order whatever the file's order.
TEST(XlsStoreFill, FormattedBlanksRowsAndColumns) {
  const std::string cells =
      biff_record(0x007D, le16(3) + le16(5) + le16(10 * 256) + le16(17) + le16(0) + le16(0)) +
      biff_record(0x0208, le16(6) + le16(0) + le16(0) + le16(255) + le16(0) + le16(0) +
                              le32(0x0100 | 0x80 | (18u << 16))) +
      number_record(0, 0, 0, 1) +
      biff_record(0x00BE, le16(2) + le16(1) + le16(20) + le16(20) + le16(21) + le16(3)) +
      biff_record(0x0201, le16(0) + le16(1) + le16(20)) +
      biff_record(0x0201, le16(0) + le16(2) + le16(20)) +
      biff_record(0x00BE, le16(9) + le16(0) + le16(7));  // cut short: no XF
  EXPECT_EQ(sheet_cells(cells).size(), 1u) << "blanks are no cells of the range";
  SheetState state;
  ASSERT_TRUE(fill_sheet(xf_record(0), cells, state));
  const auto access = state.read_store();
  const StyledBlanks& blanks = access->blanks();
  EXPECT_EQ(std::vector<BlankRun>(blanks.runs().begin(), blanks.runs().end()),
            (std::vector<BlankRun>{{0, 1, 2, 20}, {2, 1, 2, 20}, {2, 3, 3, 21}}));
  EXPECT_EQ(blanks.row_style(6), std::optional<uint16_t>(18));
  EXPECT_EQ(blanks.row_style(5), std::nullopt);
  EXPECT_EQ(blanks.column_style(4), 17);
  EXPECT_EQ(blanks.column_style(6), 0);
}

TEST(XlsStoreFill, ASheetThatSaysNothingOfItsLayoutShowsGridlines) {
  SheetState state;
  ASSERT_TRUE(fill_sheet("", number_record(0, 0, 0, 1), state));
  EXPECT_FALSE(state.gridlines_hidden.load());
  EXPECT_TRUE(state.merges().empty());
  EXPECT_EQ(state.row_heights_total(), 0u);
  EXPECT_EQ(state.default_row_twips.load(), 0);
}

std::string numbered_rows(uint16_t rows) {
  std::string cells;
  for (uint16_t row = 0; row < rows; ++row) cells += number_record(row, 0, 0, row);
  return cells;
}

// The rows reach the store in batches while the fill runs, not all at once at
// its end: after the last row is pushed, and before the final flush, the
// store already holds every row of the completed batches.
TEST(XlsStoreFill, RowsReachTheStoreBatchByBatch) {
  const auto workbook = open_stream(workbook_stream("", {BiffSheet{"S", numbered_rows(1000)}}));
  auto range = workbook.worksheet_range_at(0);
  ASSERT_TRUE(range);
  SheetState state;
  SheetWriter writer(state);
  const std::atomic<bool> cancelled{false};
  ASSERT_EQ(xls::write_range(*range, writer, cancelled), xls::FillEnd::Complete);
  EXPECT_EQ(state.rows_seen.load(), 1000u);
  const uint32_t before_last_flush = state.read_store()->rows();
  EXPECT_GE(before_last_flush, 500u);
  EXPECT_LT(before_last_flush, 1000u);
  writer.flush();
  EXPECT_EQ(state.read_store()->rows(), 1000u);
}

// A raised cancel flag stops the fill at the end of the row it is in.
TEST(XlsStoreFill, CancelStopsAtTheRowsEnd) {
  const auto workbook = open_stream(workbook_stream("", {BiffSheet{"S", numbered_rows(1000)}}));
  auto range = workbook.worksheet_range_at(0);
  ASSERT_TRUE(range);
  SheetState state;
  SheetWriter writer(state);
  const std::atomic<bool> cancelled{true};
  EXPECT_EQ(xls::write_range(*range, writer, cancelled), xls::FillEnd::Cancelled);
  EXPECT_EQ(state.rows_seen.load(), 1u);
  EXPECT_EQ(state.read_store()->rows(), 0u);
}

}  // namespace
}  // namespace lumacel::testing
