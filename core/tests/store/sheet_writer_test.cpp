#include "store/sheet_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lumacel {
namespace {

uint64_t stored_cells(const SheetState& state) { return state.read_store()->cells(); }

TEST(SheetWriter, PushesStayPendingUntilAFlush) {
  SheetState state;
  SheetWriter writer(state);
  writer.push_cell(0, 0, 1, CellValue::number(1));
  writer.push_cell(0, 1, 1, CellValue::empty());  // nothing to keep
  writer.push_hidden_row(0);
  EXPECT_EQ(writer.pending_cells(), 1u);
  EXPECT_EQ(stored_cells(state), 0u);
  EXPECT_TRUE(state.read_store()->hidden_rows().empty());
  writer.flush();
  EXPECT_EQ(writer.pending_cells(), 0u);
  EXPECT_EQ(stored_cells(state), 1u);
  EXPECT_EQ(state.read_store()->hidden_rows(), std::vector<uint32_t>{0});
  EXPECT_FALSE(writer.error());
}

TEST(SheetWriter, FlushesEvery50RowsEarlyThenEvery2000) {
  SheetState state;
  SheetWriter writer(state);
  struct Expectation {
    uint32_t after_row;  // rows 0..after_row done
    uint64_t stored;     // cells in the store then (one per row)
  };
  const Expectation expectations[] = {
      {0, 0},       {48, 0},       {49, 50},       {98, 50},      {99, 100},
      {499, 500},   {500, 500},    {2'498, 500},   {2'499, 2'500}, {4'498, 2'500},
      {4'499, 4'500},
  };
  uint32_t row = 0;
  for (const Expectation& e : expectations) {
    for (; row <= e.after_row; ++row) {
      writer.push_cell(row, 0, 0, CellValue::number(row));
      EXPECT_TRUE(writer.row_done(row));
    }
    EXPECT_EQ(stored_cells(state), e.stored) << e.after_row;
    EXPECT_EQ(state.rows_seen.load(), e.after_row + 1);
  }
}

TEST(SheetWriter, FlushErrorStopsTheReaderAndDropsTheRestOfTheBatch) {
  SheetState state;
  SheetWriter writer(state);
  writer.push_cell(0, 0, 0, CellValue::number(1));
  writer.push_cell(0, 0, 0, CellValue::number(2));  // same cell again
  writer.push_cell(1, 0, 0, CellValue::number(3));
  writer.push_hidden_row(1);
  writer.flush();
  ASSERT_TRUE(writer.error());
  EXPECT_EQ(*writer.error(), "cells out of order");
  EXPECT_FALSE(writer.row_done(1));
  EXPECT_EQ(stored_cells(state), 1u);
  EXPECT_EQ(state.read_store()->hidden_rows(), std::vector<uint32_t>{1});
  EXPECT_EQ(writer.pending_cells(), 0u);

  // A later failing flush replaces the error.
  writer.push_cell(20'000, 0, 0, CellValue::number(4));
  writer.push_cell(5, 0, 0, CellValue::number(5));
  writer.flush();
  EXPECT_EQ(*writer.error(), "rows out of order");
  EXPECT_EQ(stored_cells(state), 2u);
}

// Texts pushed over many batches, repeated ones (remembered once they come
// back) beside ones seen once, prefixes of one another, the empty text and
// texts around the longest one remembered: every cell shows its own text,
// and equal texts share one index.
TEST(SheetWriter, PushedTextsKeepTheirTextAndShareIndexes) {
  SheetState state;
  SheetWriter writer(state);
  const std::string long48(48, 'x');
  const std::vector<std::string> fixed = {"",       "a",          "ab",    "abc",
                                          long48,   long48 + "y", "x" + long48.substr(1, 46) + "z",
                                          "Region", "region"};
  std::vector<std::vector<std::string>> expected;
  constexpr uint32_t kRows = 6000;
  for (uint32_t r = 0; r < kRows; ++r) {
    std::vector<std::string> row = {
        fixed[r % fixed.size()],
        "Region " + std::to_string(r % 3000),  // thousands of repeating texts
        "Item " + std::to_string(r),           // once each
    };
    for (uint32_t c = 0; c < row.size(); ++c) writer.push_text(r, c, 0, row[c]);
    expected.push_back(std::move(row));
    writer.row_done(r);
  }
  writer.flush();
  ASSERT_FALSE(writer.error());
  const auto store = state.read_store();
  std::map<std::string, uint32_t> index_of;
  for (uint32_t r = 0; r < kRows; ++r) {
    for (uint32_t c = 0; c < expected[r].size(); ++c) {
      const StoredCell cell = store->get_cell(r, c);
      ASSERT_EQ(cell.cell_tag(), CellTag::PooledString) << r << "," << c;
      ASSERT_EQ(store->strings().text(cell.index), expected[r][c]) << r << "," << c;
      const auto [at, added] = index_of.emplace(expected[r][c], cell.index);
      ASSERT_EQ(at->second, cell.index) << expected[r][c];
    }
  }
  EXPECT_EQ(store->strings().size(), index_of.size());
}

// Column records reach the store at the next flush instead (see the
// column layout tests): one reader record must not take the lock.
TEST(SheetWriter, InternTakesEffectAtOnce) {
  SheetState state;
  SheetWriter writer(state);
  const uint32_t index = writer.intern("inline");
  EXPECT_EQ(writer.intern("inline"), index);
  const StoreReadAccess store = state.read_store();
  EXPECT_EQ(store->strings().text(index), "inline");
}

TEST(SheetWriter, FinishClosesTheStoreThenSetsDone) {
  SheetState state;
  SheetWriter writer(state);
  writer.push_cell(3, 0, 0, CellValue::number(1));
  writer.push_cell(4, 0, 0, CellValue::number(2));
  writer.flush();
  EXPECT_FALSE(state.done.load());
  writer.finish();
  EXPECT_TRUE(state.done.load());
  const StoreReadAccess store = state.read_store();
  EXPECT_EQ(store->open_block(), std::nullopt);
  EXPECT_TRUE(store->blocks()[0].chunks[0].is_dense());
  EXPECT_FALSE(state.error());
}

TEST(SheetWriter, FailSetsTheErrorUnlessEmptyAndFinishes) {
  struct Case {
    const char* earlier;
    const char* text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {nullptr, "parse: broken", "parse: broken"},
      {"first", "second", "second"},
      {"kept", "", "kept"},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SheetState state;
    if (c.earlier != nullptr) state.set_error(c.earlier);
    SheetWriter writer(state);
    writer.fail(c.text);
    EXPECT_EQ(state.error(), c.expected) << c.text;
    EXPECT_TRUE(state.done.load());
  }
}

TEST(SheetWriter, TruncatesOnlyOnceABatchPassesTheCellLimit) {
  SheetState state;
  state.write_store()->set_cell_count_for_testing(CELL_LIMIT - 3);
  SheetWriter writer(state);
  // Brings the store to exactly the limit: not truncated.
  for (uint32_t col = 0; col < 3; ++col) writer.push_cell(0, col, 0, CellValue::number(col));
  EXPECT_TRUE(writer.row_done(0));
  writer.flush();
  EXPECT_EQ(stored_cells(state), CELL_LIMIT);
  EXPECT_FALSE(state.truncated.load());
  EXPECT_TRUE(writer.row_done(1));

  // One more batch goes over: every cell of it is kept, then the reader stops.
  for (uint32_t row = 2; row < 5; ++row) {
    for (uint32_t col = 0; col < 4; ++col) writer.push_cell(row, col, 0, CellValue::number(row));
  }
  writer.flush();
  EXPECT_TRUE(state.truncated.load());
  EXPECT_EQ(stored_cells(state), CELL_LIMIT + 12);
  EXPECT_FALSE(writer.row_done(4));
  EXPECT_FALSE(writer.error());
  const StoreReadAccess store = state.read_store();
  EXPECT_EQ(store->get_cell(4, 3).number, 4);
}

TEST(SheetWriter, RowsSeenSaturatesAtTheLastRowIndex) {
  SheetState state;
  SheetWriter writer(state);
  writer.row_done(0xFFFFFFFE);
  EXPECT_EQ(state.rows_seen.load(), 0xFFFFFFFFu);
  writer.row_done(0xFFFFFFFF);
  EXPECT_EQ(state.rows_seen.load(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace lumacel
