#include "query/edge.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "query/view_rows.h"

namespace lumacel {

namespace {

// Ctrl+arrow over a line of n places (rows of a view, or candidate
// columns), from place start (< n), one place at a time by step (+1 or -1).
template <class Filled>
uint64_t walk_line(uint64_t n, uint64_t start, int step, const Filled& filled) {
  const auto inside = [&](uint64_t at, int by) {
    return by < 0 ? at > 0 : at + 1 < n;
  };
  if (!inside(start, step)) return start;
  uint64_t at = start + step;
  if (filled(start) && filled(at)) {
    while (inside(at, step) && filled(at + step)) at += step;
    return at;
  }
  while (!filled(at) && inside(at, step)) at += step;
  return at;  // the filled place, or the end of the line
}

bool is_hidden_row(const SheetStore& store, uint32_t row) {
  const auto& hidden = store.hidden_rows();
  return std::binary_search(hidden.begin(), hidden.end(), row);
}

// Whether every row from row to the edge of its block in the direction of
// step has a cell in column c: a dense chunk that reaches that edge. Such a
// stretch is crossed in one step, so a long filled column costs one check
// per block rather than one per row.
bool filled_to_block_edge(const SheetStore& store, int64_t row, uint32_t c, int step) {
  const RowBlock* block = store.find_block(static_cast<uint32_t>(row / BLOCK_ROWS));
  if (block == nullptr) return false;
  const ColumnChunk* chunk = block->chunk(c);
  if (chunk == nullptr || !chunk->row_offsets.empty() || chunk->runs.empty() ||
      chunk->runs.front().start() != 0) {
    return false;
  }
  const uint64_t count = std::min<uint64_t>(chunk->count, chunk->values.size());
  const uint64_t offset = static_cast<uint64_t>(row % BLOCK_ROWS);
  const uint64_t first = chunk->first_row;
  if (step > 0) return first <= offset && first + count >= BLOCK_ROWS;
  return first == 0 && offset < count;
}

// Whether row's block holds no cell of column c at all.
bool block_empty(const SheetStore& store, int64_t row, uint32_t c) {
  const RowBlock* block = store.find_block(static_cast<uint32_t>(row / BLOCK_ROWS));
  if (block == nullptr) return true;
  const ColumnChunk* chunk = block->chunk(c);
  return chunk == nullptr || chunk->count == 0;
}

// The last row of row's block in the direction of step.
int64_t block_edge(int64_t row, int step) {
  const int64_t first = row / BLOCK_ROWS * BLOCK_ROWS;
  return step > 0 ? first + BLOCK_ROWS - 1 : first;
}

// Up and down over the sheet's own rows, stepping over hidden rows when
// they are not shown: to the end of a run of filled cells, or across empty
// ones to the next filled cell, or to the first or last row.
uint32_t vertical_without_view(const SheetStore& store, uint32_t r, uint32_t c, int step,
                               bool show_hidden) {
  const int64_t rows = store.rows();
  const auto inside = [&](int64_t row) { return row >= 0 && row < rows; };
  const auto shown = [&](int64_t row) {
    return show_hidden || !is_hidden_row(store, static_cast<uint32_t>(row));
  };
  const auto filled = [&](int64_t row) {
    return store.get_cell(static_cast<uint32_t>(row), c).exists();
  };
  int64_t next = int64_t{r} + step;
  while (inside(next) && !shown(next)) next += step;
  if (!inside(next)) return r;

  if (r < rows && filled(r) && filled(next)) {
    // The last shown filled row before the first shown empty one.
    int64_t last = next;
    for (int64_t at = next + step; inside(at);) {
      if (filled_to_block_edge(store, at, c, step)) {
        const int64_t edge = std::clamp<int64_t>(block_edge(at, step), 0, rows - 1);
        for (int64_t k = edge; k != at - step; k -= step) {
          if (shown(k)) {
            last = k;
            break;
          }
        }
        at = edge + step;
        continue;
      }
      if (shown(at)) {
        if (!filled(at)) break;
        last = at;
      }
      at += step;
    }
    return static_cast<uint32_t>(last);
  }

  // The first shown filled row, passing over blocks without a cell in c.
  for (int64_t at = next; inside(at);) {
    if (block_empty(store, at, c)) {
      at = block_edge(at, step) + step;
      continue;
    }
    if (shown(at) && filled(at)) return static_cast<uint32_t>(at);
    at += step;
  }
  return step > 0 ? static_cast<uint32_t>(rows - 1) : 0;
}

}  // namespace

std::optional<EdgeDirection> edge_direction_from_name(std::string_view name) {
  if (name == "up") return EdgeDirection::Up;
  if (name == "down") return EdgeDirection::Down;
  if (name == "left") return EdgeDirection::Left;
  if (name == "right") return EdgeDirection::Right;
  return std::nullopt;
}

CellPosition edge(const Document& document, uint64_t sheet, uint32_t r, uint32_t c,
                  EdgeDirection dir, const QueryOptions& options) {
  const std::shared_ptr<SheetState> state = document.sheet_state(sheet);
  if (!state) return {r, c};
  const std::shared_ptr<const View> view = document.view(sheet);
  auto store = state->read_store();
  const int step = dir == EdgeDirection::Up || dir == EdgeDirection::Left ? -1 : 1;

  if (dir == EdgeDirection::Up || dir == EdgeDirection::Down) {
    if (!view) return {vertical_without_view(*store, r, c, step, options.show_hidden), c};
    const uint64_t length = view->rows.size();
    if (length == 0) return {0, c};
    if (r >= length) return {static_cast<uint32_t>(std::min<uint64_t>(length - 1, r)), c};
    const auto filled = [&](uint64_t position) {
      return store->get_cell(view->rows[position], c).exists();
    };
    return {static_cast<uint32_t>(walk_line(length, r, step, filled)), c};
  }

  const uint32_t row = view_source_row(view.get(), r).value_or(0);
  std::vector<uint32_t> candidates;
  for (uint32_t col = 0; col < store->cols(); ++col) {
    if (!options.show_hidden && store->is_col_hidden(col)) continue;
    candidates.push_back(col);
  }
  if (candidates.empty()) return {r, c};
  const auto first_at_or_after =
      std::lower_bound(candidates.begin(), candidates.end(), c) - candidates.begin();
  const auto g = static_cast<uint64_t>(first_at_or_after);
  if (g >= candidates.size()) return {r, candidates.back()};
  const auto filled = [&](uint64_t place) {
    return store->get_cell(row, candidates[place]).exists();
  };
  return {r, candidates[walk_line(candidates.size(), g, step, filled)]};
}

}  // namespace lumacel
