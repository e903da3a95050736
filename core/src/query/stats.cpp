#include "query/stats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "store/row_cursor.h"
#include "query/view_rows.h"

namespace lumacel {

namespace {

class Accumulator {
 public:
  explicit Accumulator(StatsResult& result) : result_(result) {}

  void add(uint64_t word, StoredKind kind) {
    ++result_.count;
    if (kind != StoredKind::Number) return;
    const double value = std::bit_cast<double>(word);
    ++result_.numbers;
    result_.sum += value;
    // A NaN never replaces a minimum or maximum already found.
    if (!has_extremes_) {
      min_ = max_ = value;
      has_extremes_ = true;
    } else if (!std::isnan(value)) {
      if (std::isnan(min_) || value < min_) min_ = value;
      if (std::isnan(max_) || value > max_) max_ = value;
    }
  }

  void finish() {
    if (result_.numbers == 0) return;
    result_.average = result_.sum / static_cast<double>(result_.numbers);
    result_.min = min_;
    result_.max = max_;
  }

 private:
  StatsResult& result_;
  double min_ = 0;
  double max_ = 0;
  bool has_extremes_ = false;
};

// The selection's columns that count: c0 to last_col, hidden ones left out
// when they are not shown.
std::vector<uint32_t> counted_columns(const SheetStore& store, uint32_t c0, uint32_t last_col,
                                      bool show_hidden) {
  std::vector<uint32_t> cols;
  for (uint64_t c = c0; c <= last_col; ++c) {
    const auto col = static_cast<uint32_t>(c);
    if (!show_hidden && store.is_col_hidden(col)) continue;
    cols.push_back(col);
  }
  return cols;
}

}  // namespace

StatsResult stats(Document& document, uint64_t sheet, const Sel& sel,
                  const QueryOptions& options) {
  const uint64_t generation = document.stats_generation.fetch_add(1) + 1;
  StatsResult result;
  const std::shared_ptr<SheetState> state = document.sheet_state(sheet);
  if (!state) return result;
  const std::shared_ptr<const View> view = document.view(sheet);
  Accumulator sums(result);

  for (uint64_t first = sel.r0; first <= sel.r1; first += kStatsChunkRows) {
    {
      auto store = state->read_store();
      const uint64_t available = view ? view->rows.size() : store->rows();
      if (available == 0) break;
      const uint64_t last_row = std::min<uint64_t>(available - 1, sel.r1);
      if (last_row < first) break;
      const uint32_t cols = store->cols();
      const uint32_t last_col = std::min(cols == 0 ? 0 : cols - 1, sel.c1);
      RowCursor cursor(*store, counted_columns(*store, sel.c0, last_col, options.show_hidden));
      const size_t columns = cursor.cols().size();
      const std::vector<uint32_t>& hidden_rows = store->hidden_rows();
      const uint64_t end = std::min<uint64_t>(last_row, first + kStatsChunkRows - 1);
      for (uint64_t j = first; j <= end; ++j) {
        const uint32_t row = view ? view->rows[j] : static_cast<uint32_t>(j);
        if (!options.show_hidden &&
            std::binary_search(hidden_rows.begin(), hidden_rows.end(), row)) {
          continue;
        }
        cursor.move_to(row);
        uint64_t word = 0;
        StoredKind kind = StoredKind::Number;
        for (size_t k = 0; k < columns; ++k) {
          if (cursor.at(k, word, kind)) sums.add(word, kind);
        }
      }
    }
    if (options.after_block) options.after_block();
    if (document.stats_generation.load() != generation) {
      result.cancelled = true;
      break;
    }
  }

  sums.finish();
  if (view) {
    result.partial = view->partial;
  } else {
    const bool done = state->done.load(std::memory_order_acquire);
    result.partial = !done && sel.r1 >= state->read_store()->rows();
  }
  return result;
}

}  // namespace lumacel
