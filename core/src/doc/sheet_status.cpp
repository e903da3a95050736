// status: a sheet's progress and layout, copied out under the store's read
// lock.
#include <algorithm>

#include "doc/document.h"
#include "doc/row_estimate.h"

namespace lumacel {

SheetStatus Document::status(uint64_t sheet, uint64_t from) const {
  SheetStatus status;
  auto state = sheet_state(sheet);
  if (!state) return status;

  // done first: once it is seen set, the store and the error read below are
  // final, so a caller that stops polling at done never misses the last rows.
  status.done = state->done.load(std::memory_order_acquire);
  status.error = state->error();
  status.cancelled = state->cancelled.load(std::memory_order_relaxed);
  status.truncated = state->truncated.load(std::memory_order_relaxed);
  status.gridlines = !state->gridlines_hidden.load(std::memory_order_relaxed);
  status.merges = state->merges();
  status.default_row_height = state->default_row_twips.load(std::memory_order_relaxed) / 20.0;
  status.row_heights_total = state->row_heights_total();
  {
    auto store = state->read_store();
    status.rows = store->used_rows();
    status.cols = store->used_cols();
    status.value_rows = store->rows();
    status.value_cols = store->cols();
    status.cells = store->cells();
    status.not_cached = store->not_cached();
    const std::vector<uint32_t>& hidden = store->hidden_rows();
    status.hidden_rows_total = hidden.size();
    if (from < hidden.size()) {
      status.hidden_rows.assign(hidden.begin() + static_cast<std::ptrdiff_t>(from), hidden.end());
    }
    status.columns = store->shared_columns();
  }
  RowProgress progress;
  progress.rows = status.rows;
  progress.done = status.done;
  progress.declared_rows = state->declared_rows.load(std::memory_order_relaxed);
  progress.bytes_done = state->bytes_done.load(std::memory_order_relaxed);
  progress.bytes_total = state->bytes_total.load(std::memory_order_relaxed);
  progress.rows_seen = state->rows_seen.load(std::memory_order_relaxed);
  status.estimated_rows = estimate_rows(progress);
  return status;
}

std::vector<RowHeight> Document::row_heights(uint64_t sheet, uint64_t from) const {
  auto state = sheet_state(sheet);
  if (!state) return {};
  return state->row_heights(from);
}

}  // namespace lumacel
