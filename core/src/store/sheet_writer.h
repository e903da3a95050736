// The batching front end every streaming reader writes a sheet through.
//
// Pushing a cell or a hidden row only appends to a local list; no lock is
// taken. row_done() moves the collected batch into the store under one write
// lock every 50 rows for the first 500 rows (so the first screen fills at
// once), then every 2,000 rows (so the lock is taken rarely). The first
// error met while flushing lands in error(); from then on row_done() tells
// the reader to stop, as it does once the store passes the cell limit.
//
// A reader pushes every cell of a row, calls row_done(row), and after its
// last row calls flush() once more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/cell_value.h"
#include "store/column_layout.h"
#include "store/pending_cell.h"
#include "store/recent_texts.h"
#include "store/sheet_state.h"
#include "store/sheet_store.h"
#include "store/styled_blanks.h"

namespace lumacel {

class SheetWriter {
 public:
  // Room reserved for pending cells, so most batches never reallocate.
  static constexpr size_t PENDING_ROOM = 65'536;
  // Rows between flushes: EARLY_BATCH_ROWS below row EARLY_ROWS, then
  // LATE_BATCH_ROWS.
  static constexpr uint32_t EARLY_ROWS = 500;
  static constexpr uint32_t EARLY_BATCH_ROWS = 50;
  static constexpr uint32_t LATE_BATCH_ROWS = 2'000;

  explicit SheetWriter(SheetState& state);
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;

  // A cell as the file has it. One without a value is stored only when it
  // has a style: as a formatted blank, never as a cell.
  void push_cell(uint32_t row, uint32_t col, uint16_t style, CellValue value) {
    if (value.is_empty()) [[unlikely]] {
      if (style != 0) push_blank(row, col, style);
      return;
    }
    pending_.push_back(PendingCell{row, col, value.word(), style, value.tag()});
  }

  // A cell of the sheet's own text: a text met in earlier batches takes its
  // index from the recent texts; any other is copied now and interned with
  // the rest of the batch at the next flush, under its one lock. Every
  // reader's texts go this way.
  void push_text(uint32_t row, uint32_t col, uint16_t style, std::string_view bytes) {
    if (const auto known = recent_.find(bytes)) {
      push_cell(row, col, style, CellValue::pooled_string(*known));
      return;
    }
    pending_texts_.push_back(PendingText{pending_.size(), text_bytes_.size(), bytes.size()});
    text_bytes_.append(bytes);
    const CellValue placeholder = CellValue::pooled_string(0);
    pending_.push_back(PendingCell{row, col, placeholder.word(), style, placeholder.tag()});
  }

  // A cell without a value but with a style of its own (see StyledBlanks);
  // one outside the largest sheet is not kept.
  void push_blank(uint32_t row, uint32_t col, uint16_t style) {
    if (row >= MAX_SHEET_ROWS || col >= MAX_SHEET_COLS) return;
    const auto c = static_cast<uint16_t>(col);
    append_blank_run(pending_blanks_, BlankRun{row, c, c, style}, SIZE_MAX);
  }

  // A row formatted as a whole; its empty cells show the style.
  void push_row_style(uint32_t row, uint16_t style) {
    if (row < MAX_SHEET_ROWS && style != 0) pending_row_styles_.push_back(RowStyle{row, style});
  }

  // Columns first..last (0-based, inclusive) formatted as a whole.
  void add_column_style(uint32_t first, uint32_t last, uint16_t style) {
    if (style == 0 || first > last || last >= MAX_SHEET_COLS) return;
    pending_column_styles_.push_back(ColumnStyle{static_cast<uint16_t>(first),
                                                 static_cast<uint16_t>(last), style});
  }

  void push_hidden_row(uint32_t row) { pending_hidden_rows_.push_back(row); }

  // A row drawn at its own height; one equal to the sheet's default is not
  // kept, so a file that states every row's height costs nothing for them.
  void push_row_height(uint32_t row, uint16_t twips) {
    if (twips != state_.default_row_twips.load(std::memory_order_relaxed)) {
      pending_row_heights_.push_back(RowHeight{row, twips});
    }
  }

  // The height of the sheet's rows that state none; said before the rows.
  void set_default_row_height(uint16_t twips) {
    state_.default_row_twips.store(twips, std::memory_order_relaxed);
  }

  // Records progress and flushes when the batch is due. True while the
  // reader should go on: no flush error and the store is not truncated.
  bool row_done(uint32_t row) {
    state_.rows_seen.store(row == UINT32_MAX ? row : row + 1, std::memory_order_relaxed);
    ++rows_since_flush_;
    if (rows_since_flush_ >= (row < EARLY_ROWS ? EARLY_BATCH_ROWS : LATE_BATCH_ROWS)) {
      rows_since_flush_ = 0;
      flush();
    }
    return !error_ && !state_.truncated.load(std::memory_order_relaxed);
  }

  // Moves every pending cell and hidden row, and the column layout when it
  // changed, into the store under one write
  // lock. At the first failing cell its error replaces error() and the rest
  // of the batch is dropped. Sets the state's truncated flag once the store
  // holds more than CELL_LIMIT cells (checked after the whole batch).
  void flush();

  // Interns bytes in the sheet's string pool at once (under the write lock).
  uint32_t intern(std::string_view bytes);

  // Records columns first..last (0-based, inclusive) as hidden and/or of a
  // width in character units; see ColumnLayoutBuilder::add. The store sees
  // the layout at the next flush or at finish.
  void add_column_info(uint32_t first, uint32_t last, bool hidden, bool has_width, float width) {
    columns_.add(first, last, hidden, has_width, width, MAX_SHEET_COLS - 1);
  }

  // A merged range of the sheet (at once, under the state's own lock).
  void add_merge(const MergeRange& range) { state_.add_merge(range); }

  // The sheet's own view hides its gridlines.
  void hide_gridlines() { state_.gridlines_hidden.store(true, std::memory_order_relaxed); }

  // Hands over the column layout and finishes the store under the write
  // lock, then marks the state done. Pending cells are not flushed.
  void finish();

  // Sets the state's error text (unless text is empty), then finish().
  void fail(std::string_view text);

  // Empty while every flush succeeded; else the error text of the latest
  // failed flush ("rows out of order", "cells out of order", ...).
  const std::optional<std::string>& error() const { return error_; }

  size_t pending_cells() const { return pending_.size(); }

 private:
  SheetState& state_;
  std::optional<std::string> error_;
  struct PendingText {
    size_t cell = 0;    // position in pending_
    size_t offset = 0;  // bytes in text_bytes_
    size_t length = 0;
  };

  std::vector<PendingCell> pending_;
  std::vector<PendingText> pending_texts_;
  std::string text_bytes_;
  std::vector<std::string_view> batch_texts_;  // a flush's texts, interned at once
  std::vector<uint32_t> batch_indexes_;
  RecentTexts recent_;
  std::vector<uint32_t> pending_hidden_rows_;
  std::vector<BlankRun> pending_blanks_;
  std::vector<RowStyle> pending_row_styles_;
  std::vector<ColumnStyle> pending_column_styles_;
  ColumnLayoutBuilder columns_;
  std::vector<RowHeight> pending_row_heights_;
  uint32_t rows_since_flush_ = 0;
};

}  // namespace lumacel
