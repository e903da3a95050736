// A loaded sheet's cells: compact, append-only, column-major, cut into blocks
// of BLOCK_ROWS rows.
//
// Cells arrive in row order. Exactly one block is open while a reader
// appends; moving to a later block closes (compacts) the open one, and a
// closed block never receives cells again. Each cell costs its 8-byte value
// word, plus 2 bytes of row offset only when its column has gaps in that
// block (a column with none keeps its offsets implied from the start);
// styles and kinds are shared runs.
//
// Writing (append_cell, intern, set_columns, compact_block, finish)
// needs the owning SheetState's write lock; reading needs its read lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/cell_value.h"
#include "store/column_chunk.h"
#include "store/column_layout.h"
#include "store/pending_cell.h"
#include "store/stored_cell.h"
#include "store/string_pool.h"
#include "store/styled_blanks.h"
#include "util/result.h"

namespace lumacel {

// The largest sheet any workbook format allows. Cells outside it are refused
// ("cell out of range"): a block holds one chunk per column up to the highest
// one used, so an absurd column index from a damaged file must not turn into
// an absurd allocation.
inline constexpr uint32_t MAX_SHEET_ROWS = 1'048'576;
inline constexpr uint32_t MAX_SHEET_COLS = 16'384;

// A store stops taking batches once it holds more than this many cells
// (3 GiB of value words): cells * 8 >= 3,221,225,473.
inline constexpr uint64_t CELL_LIMIT = 402'653'184;
inline constexpr bool exceeds_cell_limit(uint64_t cells) { return cells > CELL_LIMIT; }

class SheetStore {
 public:
  SheetStore() = default;
  SheetStore(SheetStore&&) = default;
  SheetStore& operator=(SheetStore&&) = default;
  SheetStore(const SheetStore&) = delete;
  SheetStore& operator=(const SheetStore&) = delete;

  // ---- writing -----------------------------------------------------------

  // Stores one cell (row and col 0-based). Empty is a no-op that succeeds.
  // Fails with "rows out of order" for a row in a block below the open (or
  // last closed) one, "cells out of order" for a row not above the last one
  // of its column in the open block, "cell out of range" outside
  // MAX_SHEET_ROWS x MAX_SHEET_COLS. A failed append changes nothing.
  Result<void, std::string> append_cell(uint32_t row, uint32_t col, uint16_t style,
                                        CellValue value);

  // Appends cells in order, stopping at the first failure, whose error it
  // returns (the cells before it stay stored, the rest are not looked at).
  Result<void, std::string> append_cells(std::span<const PendingCell> cells);

  uint32_t intern(std::string_view bytes) { return strings_.intern(bytes); }
  // Interns a batch: indexes[i] receives the index of texts[i].
  void intern_all(const std::vector<std::string_view>& texts, std::vector<uint32_t>& indexes) {
    strings_.intern_all(texts, indexes);
  }

  // Replaces the column layout (hidden columns and widths) with one built
  // by the sheet's reader.
  void set_columns(std::shared_ptr<const ColumnLayout> columns) { columns_ = std::move(columns); }

  // Formatted blanks, in reading order, and whole rows and columns of a
  // style (see StyledBlanks).
  void add_blanks(std::span<const BlankRun> runs, std::span<const RowStyle> rows = {},
                  std::span<const ColumnStyle> cols = {}) {
    blanks_.add(runs);
    blanks_.add_row_styles(rows);
    blanks_.add_column_styles(cols);
  }

  void add_hidden_row(uint32_t row) { hidden_rows_.push_back(row); }
  void add_hidden_rows(std::span<const uint32_t> rows);

  // Closes block number: contiguous chunks drop their row offsets, every
  // array gives back its spare capacity. Closing the open block means no
  // more cells may go into it.
  void compact_block(uint32_t number);

  // Closes the open block and drops the interning table. Nothing is meant
  // to write after this.
  void finish();

  // ---- reading -----------------------------------------------------------

  // The cell at (row, col); tag NO_CELL when there is none.
  StoredCell get_cell(uint32_t row, uint32_t col) const;

  // Blocks in ascending number; each block's chunks by column.
  std::span<const RowBlock> blocks() const { return blocks_; }
  // Block number, or nullptr when it holds no cell.
  const RowBlock* find_block(uint32_t number) const;

  // Calls f(row, col, word, style, kind) for every cell: blocks in order,
  // within a block column by column, within a column row by row.
  template <class F>
  void for_each_cell(F&& f) const {
    for (const RowBlock& block : blocks_) block.for_each_cell(f);
  }

  const StringPool& strings() const { return strings_; }
  const std::vector<uint32_t>& hidden_rows() const { return hidden_rows_; }
  const ColumnLayout& columns() const { return *columns_; }
  // The same layout, shared: holding it needs no lock and copies nothing.
  const std::shared_ptr<const ColumnLayout>& shared_columns() const { return columns_; }
  const std::vector<uint32_t>& hidden_cols() const { return columns_->hidden(); }
  bool is_col_hidden(uint32_t col) const { return columns_->is_hidden(col); }
  const std::vector<ColumnWidth>& col_widths() const { return columns_->widths(); }
  std::optional<uint32_t> open_block() const { return open_block_; }
  std::optional<uint32_t> max_shared_index() const { return max_shared_index_; }
  uint64_t cells() const { return cells_; }
  uint64_t not_cached() const { return not_cached_; }
  uint32_t rows() const { return rows_; }  // 1 + last row holding a cell
  uint32_t cols() const { return cols_; }  // 1 + last column holding a cell
  // The sheet's extent as the grid offers it: the cells and the formatted
  // blanks, as the spreadsheet application's used range.
  uint32_t used_rows() const { return std::max(rows_, blanks_.rows()); }
  uint32_t used_cols() const { return std::max(cols_, blanks_.cols()); }
  const StyledBlanks& blanks() const { return blanks_; }

  // Estimate of the bytes the store holds (capacities included).
  size_t memory_bytes() const;

  // Lets tests reach the cell limit without storing 400 million cells; the
  // counter is otherwise only ever raised by appends.
  void set_cell_count_for_testing(uint64_t cells) { cells_ = cells; }

 private:
  const char* append_one(uint32_t row, uint32_t col, uint16_t style, CellTag tag,
                         uint64_t word);
  const char* open_block_for(uint32_t number);
  void reserve_chunk(ColumnChunk& chunk, uint32_t col, uint32_t offset) const;
  static void spell_out_offsets(ColumnChunk& chunk, uint16_t offset);
  RowBlock* find_block_mut(uint32_t number);

  StringPool strings_;
  std::vector<uint32_t> hidden_rows_;
  StyledBlanks blanks_;
  std::shared_ptr<const ColumnLayout> columns_ = std::make_shared<const ColumnLayout>();
  std::optional<uint32_t> open_block_;
  std::optional<uint32_t> max_shared_index_;
  std::vector<RowBlock> blocks_;  // ascending by number; the open one is last
  uint64_t cells_ = 0;
  uint64_t not_cached_ = 0;
  uint32_t rows_ = 0;
  uint32_t cols_ = 0;
};

}  // namespace lumacel
