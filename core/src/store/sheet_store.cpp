#include "store/sheet_store.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

namespace lumacel {
namespace {

constexpr const char* ROWS_OUT_OF_ORDER = "rows out of order";
constexpr const char* CELLS_OUT_OF_ORDER = "cells out of order";
constexpr const char* CELL_OUT_OF_RANGE = "cell out of range";

// Room a chunk starts with when the block before gives no better guess; it
// grows geometrically from there.
constexpr uint32_t DEFAULT_CHUNK_ROOM = 64;

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

// The per-cell path: no lookup while the row stays in the open block (always
// the last of blocks_), two appends, a few counters. Kept inline so a batch
// runs as one loop; the rare steps (opening a block, a new column, a gap in
// a column) are out of line.
inline const char* SheetStore::append_one(uint32_t row, uint32_t col, uint16_t style,
                                          CellTag tag, uint64_t word) {
  if (tag == CellTag::Empty) return nullptr;
  assert(static_cast<uint8_t>(tag) <= static_cast<uint8_t>(CellTag::NotCached));
  if (row >= MAX_SHEET_ROWS || col >= MAX_SHEET_COLS) return CELL_OUT_OF_RANGE;

  const uint32_t number = row / BLOCK_ROWS;
  if (!open_block_ || *open_block_ != number) [[unlikely]] {
    if (const char* error = open_block_for(number)) return error;
  }
  RowBlock& block = blocks_.back();
  if (col >= block.chunks.size()) [[unlikely]] block.chunks.resize(size_t{col} + 1);
  ColumnChunk& chunk = block.chunks[col];

  const auto offset = static_cast<uint16_t>(row - number * BLOCK_ROWS);
  if (chunk.count == 0) [[unlikely]] {
    chunk.first_row = offset;
    reserve_chunk(chunk, col, offset);
  } else if (chunk.row_offsets.empty()) {
    // Contiguous so far: the offsets are implied until the first gap.
    const uint32_t next = uint32_t{chunk.first_row} + chunk.count;
    if (offset < next) return CELLS_OUT_OF_ORDER;
    if (offset > next) [[unlikely]] spell_out_offsets(chunk, offset);
  } else {
    if (offset <= chunk.row_offsets.back()) return CELLS_OUT_OF_ORDER;
    chunk.row_offsets.push_back(offset);
  }

  const StoredKind kind = stored_kind_of(tag);
  if (chunk.runs.empty() || !chunk.runs.back().continues(style, kind)) [[unlikely]]
    chunk.runs.emplace_back(chunk.count, style, kind);
  chunk.values.push_back(word);
  ++chunk.count;

  rows_ = std::max(rows_, row + 1);
  cols_ = std::max(cols_, col + 1);
  ++cells_;
  if (tag == CellTag::NotCached) {
    ++not_cached_;
  } else if (tag == CellTag::SharedString) {
    const auto index = static_cast<uint32_t>(word);
    if (!max_shared_index_ || index > *max_shared_index_) max_shared_index_ = index;
  }
  return nullptr;
}

Result<void, std::string> SheetStore::append_cell(uint32_t row, uint32_t col, uint16_t style,
                                                  CellValue value) {
  if (const char* error = append_one(row, col, style, value.tag(), value.word()))
    return fail(std::string(error));
  return {};
}

Result<void, std::string> SheetStore::append_cells(std::span<const PendingCell> cells) {
  for (const PendingCell& cell : cells) {
    if (const char* error = append_one(cell.row, cell.col, cell.style, cell.tag, cell.word))
      [[unlikely]] return fail(std::string(error));
  }
  return {};
}

// The first gap in a so far contiguous chunk of the open block: from here on
// every cell's offset is kept, starting with those that were implied.
void SheetStore::spell_out_offsets(ColumnChunk& chunk, uint16_t offset) {
  chunk.row_offsets.reserve(std::max<size_t>(chunk.values.capacity(), size_t{chunk.count} + 1));
  for (uint32_t i = 0; i < chunk.count; ++i)
    chunk.row_offsets.push_back(static_cast<uint16_t>(chunk.first_row + i));
  chunk.row_offsets.push_back(offset);
}

// Makes block number the open one. Blocks only ever move forward: a block
// below the open one, or (with none open) at or below the last closed one,
// is refused, because a closed block has dropped the row offsets appends
// rely on.
const char* SheetStore::open_block_for(uint32_t number) {
  if (open_block_) {
    if (number < *open_block_) return ROWS_OUT_OF_ORDER;
    compact_block(*open_block_);
  } else if (!blocks_.empty() && number <= blocks_.back().number) {
    return ROWS_OUT_OF_ORDER;
  }
  RowBlock block;
  block.number = number;
  if (!blocks_.empty()) block.chunks.reserve(blocks_.back().chunks.size());
  blocks_.push_back(std::move(block));
  open_block_ = number;
  return nullptr;
}

// Sheets are mostly regular, so a column holds about as many cells as it
// did in the block before: reserving that much makes the block's appends
// allocation-free and its compaction copy-free.
void SheetStore::reserve_chunk(ColumnChunk& chunk, uint32_t col, uint32_t offset) const {
  uint32_t room = DEFAULT_CHUNK_ROOM;
  if (blocks_.size() >= 2) {
    const RowBlock& previous = blocks_[blocks_.size() - 2];
    if (col < previous.chunks.size() && previous.chunks[col].count != 0)
      room = previous.chunks[col].count;
  }
  room = std::min(room, BLOCK_ROWS - offset);
  chunk.values.reserve(room);
}

void SheetStore::add_hidden_rows(std::span<const uint32_t> rows) {
  hidden_rows_.insert(hidden_rows_.end(), rows.begin(), rows.end());
}

void SheetStore::compact_block(uint32_t number) {
  RowBlock* block = find_block_mut(number);
  if (block == nullptr) return;
  for (ColumnChunk& chunk : block->chunks) {
    const std::vector<uint16_t>& offsets = chunk.row_offsets;
    // Offsets strictly increase, so first-to-last spanning exactly count
    // rows means every row in between is there.
    const bool contiguous = !offsets.empty() && offsets.size() == chunk.count &&
                            offsets.front() == chunk.first_row &&
                            uint32_t{offsets.back()} - offsets.front() + 1 == chunk.count;
    if (contiguous || chunk.row_offsets.empty()) {
      release(chunk.row_offsets);
    } else {
      chunk.row_offsets.shrink_to_fit();
    }
    chunk.values.shrink_to_fit();
    chunk.runs.shrink_to_fit();
  }
  block->chunks.shrink_to_fit();
  if (open_block_ == number) open_block_.reset();
}

void SheetStore::finish() {
  if (open_block_) compact_block(*open_block_);
  blocks_.shrink_to_fit();
  blanks_.shrink();
  strings_.finish_loading();
}

StoredCell SheetStore::get_cell(uint32_t row, uint32_t col) const {
  const RowBlock* block = find_block(row / BLOCK_ROWS);
  if (block == nullptr) return {};
  const ColumnChunk* chunk = block->chunk(col);
  if (chunk == nullptr || chunk->count == 0) return {};
  const std::optional<uint32_t> i = chunk->find_offset(row % BLOCK_ROWS);
  if (!i) return {};
  const std::optional<size_t> k = chunk->run_of(*i);
  if (!k || *i >= chunk->values.size()) return {};

  const StyleRun run = chunk->runs[*k];
  StoredCell cell;
  cell.tag = static_cast<uint8_t>(cell_tag_of(run.kind()));
  cell.style = run.style();
  if (run.kind() != StoredKind::NotCached) {
    const uint64_t word = chunk->values[*i];
    cell.byte = static_cast<uint8_t>(word);
    cell.index = static_cast<uint32_t>(word);
    cell.number = std::bit_cast<double>(word);
  }
  return cell;
}

const RowBlock* SheetStore::find_block(uint32_t number) const {
  // Sheets without gaps of 10,000 empty rows keep block n at position n.
  if (number < blocks_.size() && blocks_[number].number == number) return &blocks_[number];
  const auto it = std::lower_bound(
      blocks_.begin(), blocks_.end(), number,
      [](const RowBlock& block, uint32_t wanted) { return block.number < wanted; });
  return it != blocks_.end() && it->number == number ? &*it : nullptr;
}

RowBlock* SheetStore::find_block_mut(uint32_t number) {
  return const_cast<RowBlock*>(std::as_const(*this).find_block(number));
}

size_t SheetStore::memory_bytes() const {
  size_t bytes = sizeof(SheetStore) + strings_.memory_bytes();
  bytes += hidden_rows_.capacity() * sizeof(uint32_t) + columns_->memory_bytes();
  bytes += blanks_.memory_bytes();
  bytes += blocks_.capacity() * sizeof(RowBlock);
  for (const RowBlock& block : blocks_) bytes += block.memory_bytes();
  return bytes;
}

}  // namespace lumacel
