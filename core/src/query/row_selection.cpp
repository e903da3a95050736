#include "query/row_selection.h"

#include <algorithm>
#include <bit>

namespace lumacel {

StoredCell stored_cell_of(StoredKind kind, uint64_t word, uint16_t style) {
  StoredCell cell;
  cell.tag = static_cast<uint8_t>(cell_tag_of(kind));
  cell.byte = static_cast<uint8_t>(word & 0xFF);
  cell.index = static_cast<uint32_t>(word);
  cell.number = std::bit_cast<double>(word);
  cell.style = style;
  return cell;
}

RowSelector::RowSelector(const std::vector<CompiledFilter>& filters, bool show_hidden)
    : filters_(filters), show_hidden_(show_hidden), pooled_(filters.size()) {}

bool RowSelector::pooled_accepted(size_t f, const StringPool& strings, uint32_t index) {
  std::vector<uint8_t>& verdicts = pooled_[f];
  if (index >= verdicts.size()) {
    if (index >= strings.size()) return filters_[f].accepts_text(strings.text(index));
    verdicts.resize(strings.size(), 0);
  }
  uint8_t& verdict = verdicts[index];
  if (verdict == 0) verdict = filters_[f].accepts_text(strings.text(index)) ? 2 : 1;
  return verdict == 2;
}

void RowSelector::apply_filter(size_t f, const SheetStore& store, const CellRenderer& renderer,
                               const RowBlock* block, uint32_t lo, uint32_t hi) {
  const CompiledFilter& filter = filters_[f];
  const ColumnChunk* chunk = block ? block->chunk(filter.col()) : nullptr;
  present_.clear();
  if (chunk) {
    const uint32_t values = static_cast<uint32_t>(chunk->values.size());
    for (size_t k = 0; k < chunk->runs.size(); ++k) {
      const StyleRun run = chunk->runs[k];
      const uint32_t end = std::min(chunk->run_end(k), values);
      const StoredKind kind = run.kind();
      for (uint32_t i = run.start(); i < end; ++i) {
        const uint32_t offset = chunk->offset_at(i);
        if (offset < lo || offset >= hi) continue;
        present_.set(offset);
        if (rejected_.test(offset)) continue;
        const uint64_t word = chunk->values[i];
        bool accepted = false;
        if (kind == StoredKind::SharedString &&
            filter.shared_verdict(static_cast<uint32_t>(word)) != 2) {
          accepted = filter.shared_verdict(static_cast<uint32_t>(word)) == 1;
        } else if (kind == StoredKind::PooledString) {
          accepted = pooled_accepted(f, store.strings(), static_cast<uint32_t>(word));
        } else {
          text_.clear();
          renderer.render(stored_cell_of(kind, word, run.style()), store.strings(), text_);
          accepted = filter.accepts_text(text_);
        }
        if (!accepted) rejected_.set(offset);
      }
    }
  }
  if (filter.accepts_empty()) return;
  for (uint32_t offset = lo; offset < hi; ++offset) {
    if (!present_.test(offset)) rejected_.set(offset);
  }
}

uint32_t RowSelector::select(const SheetStore& store, const CellRenderer& renderer,
                             const Matcher* quick, uint32_t b, std::vector<uint32_t>& rows) {
  const uint32_t first_row = b * BLOCK_ROWS;
  const uint32_t rows_now = store.rows();
  if (first_row >= rows_now) return 0;
  // Row offsets within the block: the header row is never examined.
  const uint32_t lo = b == 0 ? 1 : 0;
  const uint32_t hi = std::min(rows_now - first_row, BLOCK_ROWS);
  if (lo >= hi) return 0;
  const RowBlock* block = store.find_block(b);

  rejected_.clear();
  uint32_t examined = hi - lo;
  if (!show_hidden_ && hidden_rows_of_block(store, b, hidden_)) {
    for (uint32_t offset = lo; offset < hi; ++offset) {
      if (hidden_.test(offset)) {
        rejected_.set(offset);
        --examined;
      }
    }
  }
  for (size_t f = 0; f < filters_.size(); ++f) {
    apply_filter(f, store, renderer, block, lo, hi);
  }

  if (quick && block) {
    // Rows already out are marked up front, so the scan never tests them;
    // a row still in is then kept when the scan marked it.
    marked_ = rejected_;
    for (uint32_t offset = 0; offset < lo; ++offset) marked_.set(offset);
    const ChunkScan scan{*quick, store, nullptr};
    for (uint32_t col = 0; col < block->chunks.size(); ++col) {
      const ColumnChunk& chunk = block->chunks[col];
      if (chunk.empty()) continue;
      if (!show_hidden_ && store.is_col_hidden(col)) continue;
      mark_in_chunk(scan, chunk, memo_, marked_);
    }
    for (uint32_t offset = lo; offset < hi; ++offset) {
      if (!rejected_.test(offset) && marked_.test(offset)) rows.push_back(first_row + offset);
    }
    return examined;
  }
  if (quick) return examined;  // no cell in the block, so nothing holds the text
  for (uint32_t offset = lo; offset < hi; ++offset) {
    if (!rejected_.test(offset)) rows.push_back(first_row + offset);
  }
  return examined;
}

}  // namespace lumacel
