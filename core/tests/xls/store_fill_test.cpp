// A legacy range put into a sheet store: styles, texts, error codes and the
// rows_seen counter.
#include <gtest/gtest.h>

#include "store/sheet_store.h"
#include "xls/store_fill.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

TEST(XlsStoreFill, EachValueKindBecomesItsStoredValue) {
  const std::string sst = biff_record(0x00FC, le32(1) + le32(1) + unicode_string_8("shared"));
  const std::string globals = sst + xf_record(0) + xf_record(14);
  const std::string cells = number_record(0, 0, 0, 42) + number_record(0, 1, 1, 45322) +
                            label_sst_record(1, 0, 0, 0) + bool_err_record(1, 1, 0, 1, false) +
                            bool_err_record(2, 0, 0, 0x2A, true) +
                            bool_err_record(2, 1, 0, 0x2B, true);
  const auto workbook = open_stream(workbook_stream(globals, {BiffSheet{"S", cells}}));
  auto range = workbook.worksheet_range("S");
  ASSERT_TRUE(range);

  SheetStore store;
  std::atomic<uint32_t> rows_seen{0};
  ASSERT_TRUE(xls::append_range(*range, store, rows_seen));
  EXPECT_EQ(rows_seen.load(), 3u);
  EXPECT_EQ(store.cells(), 6u);

  const StoredCell integer = store.get_cell(0, 0);
  EXPECT_EQ(integer.value(), CellValue::number(42));
  EXPECT_EQ(integer.style, xls::kGeneralStyle);
  const StoredCell date = store.get_cell(0, 1);
  EXPECT_EQ(date.value(), CellValue::number(45322));
  EXPECT_EQ(date.style, xls::kDateStyle);
  const StoredCell text = store.get_cell(1, 0);
  ASSERT_EQ(text.cell_tag(), CellTag::PooledString);
  EXPECT_EQ(store.strings().text(text.index), "shared");
  const StoredCell boolean = store.get_cell(1, 1);
  EXPECT_EQ(boolean.value(), CellValue::boolean(true));
  const StoredCell na = store.get_cell(2, 0);
  EXPECT_EQ(na.value(), CellValue::error(ErrorCode::NA));
  const StoredCell pending = store.get_cell(2, 1);
  ASSERT_EQ(pending.cell_tag(), CellTag::PooledString);
  EXPECT_EQ(store.strings().text(pending.index), "#DATA!");
}

}  // namespace
}  // namespace lumacel::testing
