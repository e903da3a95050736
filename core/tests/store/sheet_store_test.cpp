#include "store/sheet_store.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace lumacel {
namespace {

CellValue num(double v) { return CellValue::number(v); }

void append_ok(SheetStore& store, uint32_t row, uint32_t col, CellValue value,
               uint16_t style = 0) {
  auto result = store.append_cell(row, col, style, value);
  ASSERT_TRUE(result) << "(" << row << ", " << col << "): " << result.error();
}

std::string append_error(SheetStore& store, uint32_t row, uint32_t col, CellValue value) {
  auto result = store.append_cell(row, col, 0, value);
  return result ? std::string("ok") : result.error();
}

TEST(SheetStore, EveryKindReadsBackWithStyle) {
  const CellValue values[] = {
      num(-12.5),
      CellValue::shared_string(123456),
      CellValue::pooled_string(3),
      CellValue::boolean(true),
      CellValue::boolean(false),
      CellValue::error(ErrorCode::Div0),
      CellValue::not_cached(),
  };
  SheetStore store;
  for (uint32_t i = 0; i < std::size(values); ++i) append_ok(store, i, 2, values[i], 100 + i);
  store.finish();
  for (uint32_t i = 0; i < std::size(values); ++i) {
    const StoredCell cell = store.get_cell(i, 2);
    EXPECT_EQ(cell.tag, static_cast<uint8_t>(values[i].tag()));
    EXPECT_EQ(cell.style, 100 + i);
    EXPECT_EQ(cell.value(), values[i]) << i;
  }
  EXPECT_EQ(store.get_cell(0, 2).number, -12.5);
  EXPECT_EQ(store.get_cell(1, 2).index, 123456u);
  EXPECT_EQ(store.get_cell(3, 2).byte, 1);
  EXPECT_EQ(store.get_cell(5, 2).byte, static_cast<uint8_t>(ErrorCode::Div0));
  EXPECT_EQ(store.cells(), std::size(values));
  EXPECT_EQ(store.not_cached(), 1u);
  EXPECT_EQ(store.max_shared_index(), 123456u);
}

TEST(SheetStore, EmptyValueChangesNothing) {
  SheetStore store;
  append_ok(store, 3, 4, num(1));
  append_ok(store, 500, 900, CellValue::empty());
  append_ok(store, 0, 0, CellValue::empty());  // even "out of order" Empty succeeds
  EXPECT_EQ(store.rows(), 4u);
  EXPECT_EQ(store.cols(), 5u);
  EXPECT_EQ(store.cells(), 1u);
  EXPECT_FALSE(store.get_cell(500, 900).exists());
}

TEST(SheetStore, RowInAnEarlierBlockIsRowsOutOfOrder) {
  for (uint32_t third_col : {0u, 1u, 7u}) {
    SheetStore store;
    append_ok(store, 9'999, 0, num(1));
    append_ok(store, 10'000, 0, num(2));
    EXPECT_EQ(append_error(store, 9'998, third_col, num(3)), "rows out of order") << third_col;
    EXPECT_EQ(store.cells(), 2u);
    EXPECT_FALSE(store.get_cell(9'998, third_col).exists());
    EXPECT_EQ(store.get_cell(9'999, 0).number, 1);
  }
}

TEST(SheetStore, RepeatedOrBackwardCellIsCellsOutOfOrder) {
  struct Case {
    std::vector<uint32_t> stored;  // rows already in column 1
    uint32_t next;
    const char* expected;
  };
  const Case cases[] = {
      {{10}, 10, "cells out of order"},          // the same cell again
      {{10}, 9, "cells out of order"},
      {{10, 11, 12}, 11, "cells out of order"},  // contiguous so far
      {{5, 6, 7, 9}, 8, "cells out of order"},   // after a gap
      {{5, 6, 7, 9}, 9, "cells out of order"},
      {{5, 6, 7, 9}, 10, "ok"},
      {{5, 6, 7}, 9, "ok"},
  };
  for (const Case& c : cases) {
    SheetStore store;
    for (uint32_t row : c.stored) append_ok(store, row, 1, num(row));
    EXPECT_EQ(append_error(store, c.next, 1, num(-1)), c.expected) << c.next;
    const bool added = std::string(c.expected) == "ok";
    EXPECT_EQ(store.cells(), c.stored.size() + (added ? 1 : 0));
    for (uint32_t row : c.stored) EXPECT_EQ(store.get_cell(row, 1).number, row);
  }
  // An earlier row of another column of the open block is fine.
  SheetStore store;
  append_ok(store, 10, 1, num(1));
  append_ok(store, 3, 0, num(3));
  EXPECT_EQ(store.get_cell(3, 0).number, 3);
  EXPECT_EQ(store.get_cell(10, 1).number, 1);
}

TEST(SheetStore, ContiguousRowsCompactDenseAndGapsStaySparse) {
  struct Case {
    std::vector<uint32_t> rows;
    bool dense;
  };
  const Case cases[] = {
      {{5, 6, 7}, true},
      {{5, 7}, false},
      {{0}, true},
      {{9'997, 9'998, 9'999}, true},
      {{1, 2, 4, 5}, false},
  };
  for (const Case& c : cases) {
    SheetStore store;
    for (uint32_t row : c.rows) append_ok(store, row, 0, num(row * 10.0));
    auto read_all = [&] {
      std::vector<std::pair<uint32_t, double>> found;
      for (uint32_t row = 0; row < BLOCK_ROWS; ++row) {
        const StoredCell cell = store.get_cell(row, 0);
        if (cell.exists()) found.emplace_back(row, cell.number);
      }
      return found;
    };
    const auto before = read_all();
    store.finish();
    EXPECT_EQ(store.blocks()[0].chunks[0].is_dense(), c.dense) << c.rows.size();
    EXPECT_EQ(read_all(), before);
    ASSERT_EQ(before.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(before[i].first, c.rows[i]);
  }
}

TEST(SheetStore, LeavingABlockCompactsIt) {
  SheetStore store;
  append_ok(store, 100, 0, num(1));
  append_ok(store, 101, 0, num(2));
  EXPECT_EQ(store.open_block(), 0u);
  append_ok(store, 25'000, 0, num(3));
  EXPECT_EQ(store.open_block(), 2u);
  EXPECT_TRUE(store.blocks()[0].chunks[0].is_dense());
  EXPECT_EQ(store.find_block(1), nullptr);
  ASSERT_NE(store.find_block(2), nullptr);
  EXPECT_EQ(store.get_cell(25'000, 0).number, 3);
  store.finish();
  EXPECT_EQ(store.open_block(), std::nullopt);
}

TEST(SheetStore, StyleAndKindChangesStartRuns) {
  struct Case {
    std::vector<std::pair<uint16_t, CellValue>> cells;
    size_t runs;
  };
  const Case cases[] = {
      {{{1, num(1)}, {2, num(2)}, {1, num(3)}, {2, num(4)}}, 4},  // alternating styles
      {{{5, num(1)}, {5, CellValue::not_cached()}}, 2},           // same style, other kind
      {{{5, num(1)}, {5, num(2)}, {5, num(3)}}, 1},
      {{{0, CellValue::shared_string(1)}, {0, CellValue::pooled_string(1)}}, 2},
  };
  for (const Case& c : cases) {
    SheetStore store;
    for (uint32_t i = 0; i < c.cells.size(); ++i)
      append_ok(store, i, 0, c.cells[i].second, c.cells[i].first);
    store.finish();
    const ColumnChunk& chunk = store.blocks()[0].chunks[0];
    EXPECT_EQ(chunk.runs.size(), c.runs);
    EXPECT_EQ(chunk.runs[0].start(), 0u);
    for (uint32_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(store.get_cell(i, 0).style, c.cells[i].first);
      EXPECT_EQ(store.get_cell(i, 0).value(), c.cells[i].second);
    }
  }
}

TEST(SheetStore, BlockHasAChunkForEveryColumnUpToItsHighest) {
  SheetStore store;
  append_ok(store, 12'345, 99, num(9));
  append_ok(store, 12'346, 3, num(3));
  store.finish();
  const RowBlock* block = store.find_block(1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->chunks.size(), 100u);
  EXPECT_TRUE(block->chunks[0].empty());
  EXPECT_EQ(store.get_cell(12'345, 99).number, 9);
  EXPECT_FALSE(store.get_cell(12'345, 100).exists());
  EXPECT_FALSE(store.get_cell(12'345, 98).exists());
  EXPECT_FALSE(store.get_cell(12'345, 0).exists());
  EXPECT_FALSE(store.get_cell(2'345, 99).exists());  // block 0 was never opened
  EXPECT_EQ(store.cols(), 100u);
  EXPECT_EQ(store.rows(), 12'347u);
}

TEST(SheetStore, InterningThroughTheStoreAndAfterFinish) {
  SheetStore store;
  const uint32_t a = store.intern("text");
  EXPECT_EQ(store.intern("text"), a);
  store.finish();
  const uint32_t b = store.intern("text");
  EXPECT_NE(b, a);
  EXPECT_EQ(store.strings().text(a), "text");
  EXPECT_EQ(store.strings().text(b), "text");
}

TEST(SheetStore, RowsCountOnlyRowsHoldingCells) {
  SheetStore store;
  append_ok(store, 4, 0, num(1));
  const uint32_t hidden[] = {2, 50, 90'000};
  store.add_hidden_rows(hidden);
  store.add_hidden_row(100'000);
  store.finish();
  EXPECT_EQ(store.rows(), 5u);
  EXPECT_EQ(store.hidden_rows(), (std::vector<uint32_t>{2, 50, 90'000, 100'000}));
}

TEST(SheetStore, CellsOutsideTheSheetLimitsAreRefused) {
  SheetStore store;
  EXPECT_EQ(append_error(store, 0, MAX_SHEET_COLS, num(1)), "cell out of range");
  EXPECT_EQ(append_error(store, MAX_SHEET_ROWS, 0, num(1)), "cell out of range");
  EXPECT_EQ(append_error(store, 0xFFFFFFFF, 0xFFFFFFFF, num(1)), "cell out of range");
  EXPECT_EQ(store.cells(), 0u);
  EXPECT_TRUE(store.blocks().empty());
  append_ok(store, MAX_SHEET_ROWS - 1, MAX_SHEET_COLS - 1, num(1));
  EXPECT_EQ(store.rows(), MAX_SHEET_ROWS);
  EXPECT_EQ(store.cols(), MAX_SHEET_COLS);
}

TEST(SheetStore, ClosedBlocksAreNeverReopened) {
  // After finish (or an explicit compaction of the open block) the block has
  // dropped its row offsets; appending into it again must be refused rather
  // than corrupt the chunk.
  {
    SheetStore store;
    append_ok(store, 5, 0, num(1));
    append_ok(store, 6, 0, num(2));
    store.finish();
    EXPECT_EQ(append_error(store, 7, 0, num(3)), "rows out of order");
    EXPECT_EQ(append_error(store, 0, 1, num(3)), "rows out of order");
    append_ok(store, 10'000, 0, num(4));  // a later block is new, so fine
    EXPECT_EQ(store.get_cell(6, 0).number, 2);
    EXPECT_FALSE(store.get_cell(7, 0).exists());
  }
  {
    SheetStore store;
    append_ok(store, 5, 0, num(1));
    store.compact_block(0);
    EXPECT_EQ(store.open_block(), std::nullopt);
    EXPECT_EQ(append_error(store, 6, 0, num(2)), "rows out of order");
    EXPECT_EQ(store.get_cell(5, 0).number, 1);
  }
}

TEST(SheetStore, WalkVisitsBlocksThenColumnsThenRows) {
  SheetStore store;
  append_ok(store, 1, 1, num(1));
  append_ok(store, 2, 0, num(2));
  append_ok(store, 3, 1, num(3), 7);
  append_ok(store, 35'000, 2, CellValue::not_cached());
  append_ok(store, 35'001, 0, num(5));
  store.finish();
  std::vector<std::tuple<uint32_t, uint32_t, uint16_t, StoredKind>> seen;
  store.for_each_cell([&](uint32_t row, uint32_t col, uint64_t, uint16_t style, StoredKind kind) {
    seen.emplace_back(row, col, style, kind);
  });
  const std::vector<std::tuple<uint32_t, uint32_t, uint16_t, StoredKind>> expected = {
      {2, 0, 0, StoredKind::Number},      {1, 1, 0, StoredKind::Number},
      {3, 1, 7, StoredKind::Number},      {35'001, 0, 0, StoredKind::Number},
      {35'000, 2, 0, StoredKind::NotCached},
  };
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(store.blocks().size(), 2u);
  EXPECT_EQ(store.blocks()[1].number, 3u);
  EXPECT_EQ(store.find_block(3), &store.blocks()[1]);
}

TEST(SheetStore, NumericColumnsCostAboutEightBytesPerCell) {
  SheetStore store;
  constexpr uint32_t ROWS = 35'000;
  constexpr uint32_t COLS = 6;
  for (uint32_t row = 0; row < ROWS; ++row) {
    for (uint32_t col = 0; col < COLS; ++col) append_ok(store, row, col, num(row + col), 3);
  }
  store.finish();
  for (const RowBlock& block : store.blocks()) {
    for (const ColumnChunk& chunk : block.chunks) {
      EXPECT_TRUE(chunk.is_dense());
      EXPECT_EQ(chunk.runs.size(), 1u);
      EXPECT_EQ(chunk.values.capacity(), chunk.values.size());
    }
  }
  const double per_cell = static_cast<double>(store.memory_bytes()) / (ROWS * COLS);
  EXPECT_LT(per_cell, 8.2);
  EXPECT_EQ(store.get_cell(34'999, 5).number, 34'999 + 5);
}

TEST(SheetStore, AppendCellsStopsAtTheFirstFailure) {
  SheetStore store;
  const PendingCell batch[] = {
      {0, 0, CellValue::number(1).word(), 0, CellTag::Number},
      {0, 0, CellValue::number(2).word(), 0, CellTag::Number},  // repeat
      {1, 0, CellValue::number(3).word(), 0, CellTag::Number},
  };
  auto result = store.append_cells(batch);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "cells out of order");
  EXPECT_EQ(store.cells(), 1u);
  EXPECT_FALSE(store.get_cell(1, 0).exists());
}

TEST(SheetStore, CellLimitBoundary) {
  EXPECT_FALSE(exceeds_cell_limit(402'653'184));
  EXPECT_TRUE(exceeds_cell_limit(402'653'185));
  // The same boundary as "cells x 8 >= 3,221,225,473".
  EXPECT_LT(402'653'184ULL * 8, 3'221'225'473ULL);
  EXPECT_GE(402'653'185ULL * 8, 3'221'225'473ULL);
}

}  // namespace
}  // namespace lumacel
