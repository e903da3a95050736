#include "store/column_chunk.h"

#include <algorithm>

namespace lumacel {

std::optional<uint32_t> ColumnChunk::find_offset(uint32_t offset) const {
  if (count == 0) return std::nullopt;
  if (row_offsets.empty()) {  // dense
    if (offset < first_row || offset - first_row >= count) return std::nullopt;
    return offset - first_row;
  }
  const auto it = std::lower_bound(row_offsets.begin(), row_offsets.end(), offset);
  if (it == row_offsets.end() || *it != offset) return std::nullopt;
  return static_cast<uint32_t>(it - row_offsets.begin());
}

std::optional<size_t> ColumnChunk::run_of(uint32_t i) const {
  // First run starting above i; the one before it covers i.
  const auto it = std::upper_bound(runs.begin(), runs.end(), i,
                                   [](uint32_t index, StyleRun run) {
                                     return index < run.start();
                                   });
  if (it == runs.begin()) return std::nullopt;
  return static_cast<size_t>(it - runs.begin()) - 1;
}

size_t ColumnChunk::memory_bytes() const {
  return row_offsets.capacity() * sizeof(uint16_t) + values.capacity() * sizeof(uint64_t) +
         runs.capacity() * sizeof(StyleRun);
}

size_t RowBlock::memory_bytes() const {
  size_t bytes = chunks.capacity() * sizeof(ColumnChunk);
  for (const ColumnChunk& chunk : chunks) bytes += chunk.memory_bytes();
  return bytes;
}

}  // namespace lumacel
