// A legacy range put into a sheet store through the sheet's writer: styles,
// texts, error codes, progress as the rows go, and the cancel flag.
#include <gtest/gtest.h>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "xls/store_fill.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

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
