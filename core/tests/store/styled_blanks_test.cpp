#include "store/styled_blanks.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/sheet_writer.h"

namespace lumacel {
namespace {

std::vector<BlankRun> runs_of(const StyledBlanks& blanks) {
  return {blanks.runs().begin(), blanks.runs().end()};
}

TEST(StyledBlanks, NeighboursOfOneStyleShareARunAndDisorderIsDropped) {
  StyledBlanks blanks;
  const std::vector<BlankRun> added = {
      {0, 1, 1, 5}, {0, 2, 2, 5}, {0, 3, 4, 5},  // one run B..E
      {0, 5, 5, 6},                              // another style
      {0, 7, 7, 6},                              // a gap
      {0, 7, 7, 6}, {0, 0, 0, 5},                // not after the last: dropped
      {3, 2, 2, 5},                              // a later row
      {1, 0, 0, 5},                              // an earlier row: dropped
      {4, 3, 2, 5},                              // first after last: dropped
  };
  blanks.add(added);
  const std::vector<BlankRun> expected = {{0, 1, 4, 5}, {0, 5, 5, 6}, {0, 7, 7, 6}, {3, 2, 2, 5}};
  EXPECT_EQ(runs_of(blanks), expected);
  EXPECT_EQ(blanks.rows(), 4u);
  EXPECT_EQ(blanks.cols(), 8u);
  EXPECT_EQ(blanks.row(0).size(), 3u);
  EXPECT_TRUE(blanks.row(1).empty());
  ASSERT_EQ(blanks.row(3).size(), 1u);
  EXPECT_EQ(blanks.row(3)[0], (BlankRun{3, 2, 2, 5}));
  EXPECT_TRUE(blanks.row(9).empty());
}

TEST(StyledBlanks, AFullListStillWidensItsLastRun) {
  std::vector<BlankRun> runs;
  EXPECT_TRUE(append_blank_run(runs, {0, 0, 0, 1}, 1));
  EXPECT_TRUE(append_blank_run(runs, {0, 1, 1, 1}, 1));
  EXPECT_FALSE(append_blank_run(runs, {0, 2, 2, 2}, 1));
  EXPECT_EQ(runs, (std::vector<BlankRun>{{0, 0, 1, 1}}));
}

TEST(StyledBlanks, TheWriterKeepsStyledEmptyCellsOnly) {
  SheetState state;
  SheetWriter writer(state);
  writer.push_cell(0, 0, 3, CellValue::empty());  // a style: kept
  writer.push_cell(0, 1, 0, CellValue::empty());  // none: nothing
  writer.push_blank(0, MAX_SHEET_COLS, 3);         // outside the sheet
  writer.push_blank(MAX_SHEET_ROWS, 0, 3);
  writer.push_cell(1, 0, 3, CellValue::number(1));
  writer.flush();
  writer.push_blank(1, 1, 3);  // next batch, same row as a value
  writer.push_blank(1, 2, 3);
  writer.flush();
  const auto store = state.read_store();
  EXPECT_EQ(runs_of(store->blanks()), (std::vector<BlankRun>{{0, 0, 0, 3}, {1, 1, 2, 3}}));
  EXPECT_EQ(store->cells(), 1u);
  EXPECT_EQ(store->used_rows(), 2u);
  EXPECT_EQ(store->used_cols(), 3u);
  EXPECT_EQ(store->cols(), 1u);
}

TEST(StyledBlanks, WholeRowsAndColumnsAnswerByLookupAndNeverWidenTheExtent) {
  StyledBlanks blanks;
  const std::vector<RowStyle> rows = {{2, 4}, {7, 5}, {7, 6}, {3, 9}, {900'000, 8}};
  const std::vector<ColumnStyle> cols = {{0, 16383, 1}, {3, 5, 2}, {5, 5, 0}, {6, 5, 3}};
  blanks.add_row_styles(rows);
  blanks.add_column_styles(cols);
  EXPECT_EQ(blanks.row_style(2), std::optional<uint16_t>(4));
  EXPECT_EQ(blanks.row_style(7), std::optional<uint16_t>(5)) << "the first of a repeated row";
  EXPECT_EQ(blanks.row_style(3), std::nullopt) << "out of order: dropped";
  EXPECT_EQ(blanks.row_style(900'000), std::optional<uint16_t>(8));
  EXPECT_EQ(blanks.row_style(0), std::nullopt);
  EXPECT_EQ(blanks.column_style(0), 1);
  EXPECT_EQ(blanks.column_style(4), 2) << "a later record wins where they overlap";
  EXPECT_EQ(blanks.column_style(5), 0) << "even to say no style";
  EXPECT_EQ(blanks.column_style(16383), 1);
  EXPECT_EQ(blanks.rows(), 0u);
  EXPECT_EQ(blanks.cols(), 0u);
}

}  // namespace
}  // namespace lumacel
