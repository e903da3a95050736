// The cells of one column within one 10,000-row block, and the block itself.
//
// A chunk keeps one 8-byte value word per cell, style/kind runs over them,
// and the row offset of each cell within the block. A chunk whose rows are
// contiguous is dense: it keeps no offsets, its i-th cell being at row offset
// first_row + i. The store keeps a chunk of the open block dense until its
// first gap, then spells every offset out; closing the block gives back the
// spare room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/cell_value.h"
#include "store/style_run.h"

namespace lumacel {

// Rows per block; row offsets within a block fit in 16 bits.
inline constexpr uint32_t BLOCK_ROWS = 10'000;

struct ColumnChunk {
  std::vector<uint16_t> row_offsets;  // empty while the chunk is dense
  std::vector<uint64_t> values;       // one value word per stored cell
  std::vector<StyleRun> runs;         // first run starts at 0
  uint32_t count = 0;                 // number of stored cells
  uint16_t first_row = 0;             // row offset of the first stored cell

  bool empty() const { return count == 0; }
  bool is_dense() const { return row_offsets.empty() && count != 0; }

  // Row offset (within the block) of cell i < count.
  uint32_t offset_at(uint32_t i) const {
    return row_offsets.empty() ? uint32_t{first_row} + i : row_offsets[i];
  }
  // Row offset of the last stored cell; count must not be 0.
  uint32_t last_offset() const { return offset_at(count - 1); }

  // Index of the cell at this row offset, if the chunk holds one.
  std::optional<uint32_t> find_offset(uint32_t offset) const;

  // Index of the run covering cell i: the last run whose start <= i. Absent
  // when there is none (no runs, or the first run starts above i).
  std::optional<size_t> run_of(uint32_t i) const;
  // One past the last cell of run k.
  uint32_t run_end(size_t k) const {
    return k + 1 < runs.size() ? runs[k + 1].start() : count;
  }

  // Calls f(row_offset, word, style, kind) for every cell in row order.
  template <class F>
  void for_each_cell(F&& f) const {
    for (size_t k = 0; k < runs.size(); ++k) {
      const StyleRun run = runs[k];
      const uint32_t end = run_end(k);
      for (uint32_t i = run.start(); i < end && i < values.size(); ++i)
        f(offset_at(i), values[i], run.style(), run.kind());
    }
  }

  // Bytes held, capacity included.
  size_t memory_bytes() const;
};

struct RowBlock {
  uint32_t number = 0;              // row / BLOCK_ROWS of every cell here
  std::vector<ColumnChunk> chunks;  // by column; 1 + the highest column used

  uint32_t first_row() const { return number * BLOCK_ROWS; }

  // The chunk of column col, or nullptr when the block has none that long.
  const ColumnChunk* chunk(uint32_t col) const {
    return col < chunks.size() ? &chunks[col] : nullptr;
  }

  // Calls f(row, col, word, style, kind) for every cell, column by column,
  // each column in row order.
  template <class F>
  void for_each_cell(F&& f) const {
    const uint32_t base = first_row();
    for (uint32_t col = 0; col < chunks.size(); ++col) {
      chunks[col].for_each_cell([&](uint32_t offset, uint64_t word, uint16_t style,
                                    StoredKind kind) {
        f(base + offset, col, word, style, kind);
      });
    }
  }

  size_t memory_bytes() const;
};

}  // namespace lumacel
