// Reads a selection's cells row after row, column by column, the access
// pattern of stats and of copied rows: the block is looked up once per block, and each column
// keeps its place in its chunk, so rows visited in ascending order cost a
// step each instead of a search. Rows in any order (a sorted view) still
// read correctly, by searching.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/sheet_store.h"

namespace lumacel {

// The cells of one column chunk.
class ChunkCursor {
 public:
  void reset(const ColumnChunk* chunk) {
    chunk_ = chunk && chunk->count != 0 ? chunk : nullptr;
    index_ = 0;
    run_ = 0;
  }

  // The value word and kind of the cell at this row offset, if the chunk
  // holds one; style() is then its style.
  bool at(uint32_t offset, uint64_t& word, StoredKind& kind) {
    if (!chunk_) return false;
    const ColumnChunk& chunk = *chunk_;
    uint32_t i = 0;
    if (chunk.row_offsets.empty()) {
      if (offset < chunk.first_row || offset - chunk.first_row >= chunk.count) return false;
      i = offset - chunk.first_row;
    } else {
      const auto& offsets = chunk.row_offsets;
      const auto from = index_ < offsets.size() && offsets[index_] <= offset
                            ? offsets.begin() + index_
                            : offsets.begin();
      const auto found = std::lower_bound(from, offsets.end(), offset);
      if (found == offsets.end() || *found != offset) return false;
      i = static_cast<uint32_t>(found - offsets.begin());
      index_ = i;
    }
    if (i >= chunk.values.size()) return false;
    if (run_ >= chunk.runs.size() || chunk.runs[run_].start() > i || chunk.run_end(run_) <= i) {
      const std::optional<size_t> run = chunk.run_of(i);
      if (!run) return false;
      run_ = *run;
    }
    word = chunk.values[i];
    kind = chunk.runs[run_].kind();
    return true;
  }

  uint16_t style() const { return chunk_->runs[run_].style(); }

 private:
  const ColumnChunk* chunk_ = nullptr;
  uint32_t index_ = 0;
  size_t run_ = 0;
};

// The cells of chosen columns, row by row.
class RowCursor {
 public:
  RowCursor(const SheetStore& store, std::vector<uint32_t> cols)
      : store_(store), cols_(std::move(cols)), cursors_(cols_.size()) {}

  const std::vector<uint32_t>& cols() const { return cols_; }

  // Moves to row; then at(k, ...) reads column cols()[k] of it.
  void move_to(uint32_t row) {
    const uint32_t number = row / BLOCK_ROWS;
    if (!block_known_ || number != block_number_) {
      const RowBlock* block = store_.find_block(number);
      for (size_t k = 0; k < cols_.size(); ++k) {
        cursors_[k].reset(block ? block->chunk(cols_[k]) : nullptr);
      }
      block_number_ = number;
      block_known_ = true;
    }
    offset_ = row - number * BLOCK_ROWS;
  }

  bool at(size_t k, uint64_t& word, StoredKind& kind) {
    return cursors_[k].at(offset_, word, kind);
  }

  // Column cols()[k] of the row moved to, read as SheetStore::get_cell
  // reads it.
  StoredCell cell(size_t k) {
    uint64_t word = 0;
    StoredKind kind{};
    if (!cursors_[k].at(offset_, word, kind)) return {};
    StoredCell cell;
    cell.tag = static_cast<uint8_t>(cell_tag_of(kind));
    cell.style = cursors_[k].style();
    if (kind != StoredKind::NotCached) {
      cell.byte = static_cast<uint8_t>(word);
      cell.index = static_cast<uint32_t>(word);
      cell.number = std::bit_cast<double>(word);
    }
    return cell;
  }

 private:
  const SheetStore& store_;
  std::vector<uint32_t> cols_;
  std::vector<ChunkCursor> cursors_;
  uint32_t block_number_ = 0;
  uint32_t offset_ = 0;
  bool block_known_ = false;
};

}  // namespace lumacel
