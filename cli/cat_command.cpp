// cat: loads one sheet and writes all of it, row 0 to the last row and column
// 0 to the last column, as the tab-separated text a copy of the whole sheet
// gives. Rows are rendered and written in bounded blocks, never the whole
// sheet's text at once. With a quick text, filters or a sort, the rows are
// those of the sheet's view that set_view builds, in its order.
//
// Without a view, rows are rendered while later rows still load, so the
// rendering overlaps the load instead of following it. They can be written
// only once the load has ended: every row carries a field for every column
// of the sheet, and only the end of the sheet tells its last column. So the
// rows rendered early wait, up to kAheadBytes of text, and get the fields of
// the columns that came later when they are written.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "commands.h"
#include "doc/tsv_row.h"
#include "progress_line.h"
#include "query/shared_texts.h"
#include "query/views.h"
#include "sheet_load.h"

namespace lumacel::cli {

namespace {

// Rows are rendered in blocks of about this many cells (so the text held at
// once stays small whatever the sheet's width), each under its own read lock.
constexpr uint32_t kBlockCells = 65'536;
constexpr uint32_t kMaxBlockRows = 8'192;

// Shared strings are read in the background; wait once for the last one the
// sheet uses, so that no cell is written while still pending.
bool wait_for_shared_strings(const Document& document, const SheetState& state) {
  if (!document.shared_strings()) return true;
  const auto last = state.read_store()->max_shared_index();
  if (!last) return true;
  auto waited = document.shared_strings()->pool().wait_for(*last);
  if (!waited) {
    report(waited.error().text());
    return false;
  }
  return true;
}

// Each block goes out in one write of its own (a few, when the output takes
// less at a time), past stdio's buffer, which would split it into a small
// write and a large one. Nothing else writes to standard output.
bool write_out(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rows cat writes: every row of the sheet, or those of its view.
struct RowOrder {
  const View* view = nullptr;  // null: position p is row p
  uint32_t count = 0;          // positions to write

  uint32_t row_at(uint32_t position) const { return view ? view->rows[position] : position; }
};

// The shared strings as one snapshot for the rendering threads once the pool
// holds all it will hold; null while it still loads (cells then render
// through the pool).
std::shared_ptr<const SharedTexts::Pages> finished_shared_pages(const Document& document) {
  if (!document.shared_strings()) return nullptr;
  SharedStringPool& pool = document.shared_strings()->pool();
  if (!pool.is_done()) return nullptr;
  return std::make_shared<const SharedTexts::Pages>(pool.snapshot());
}

// Positions first to end (excluded), under the store's read lock; with
// row_ends, the position of each row's CR LF in out. Shared strings are
// read through texts when it is set (a reader keeps the pages it unpacked,
// so one that renders many slices is kept across them).
void render_rows(const Document& document, const SheetState& state, const RowOrder& order,
                 uint32_t first, uint32_t end, uint32_t cols, const TsvOptions& options,
                 SharedTexts* texts, std::string& out,
                 std::vector<uint32_t>* row_ends = nullptr) {
  SharedTextLookup shared;
  if (texts != nullptr) shared = [texts](uint32_t index) { return texts->get(index); };
  std::vector<uint32_t> rows;
  if (order.view == nullptr) {
    rows.resize(end - first);
    std::iota(rows.begin(), rows.end(), first);
  }
  const std::span<const uint32_t> span =
      order.view != nullptr ? std::span<const uint32_t>(order.view->rows).subspan(first, end - first)
                            : std::span<const uint32_t>(rows);
  auto store = state.read_store();
  const CellRenderer renderer = document.renderer();
  TsvRowWriter writer(*store, renderer, 0, cols - 1, options, shared);
  writer.append_rows(out, span, row_ends);
}

uint32_t block_rows_for(uint32_t cols) {
  return std::clamp<uint32_t>(kBlockCells / std::max<uint32_t>(cols, 1), 1, kMaxBlockRows);
}

// Rendering is most of the work once the sheet is loaded, so two blocks are
// rendered at a time, one on a helper thread, and written in order. Each
// side keeps one shared-string reader for all its blocks, so the pages it
// unpacked serve the next block too. Writes positions from first on.
bool write_rows(const Document& document, const SheetState& state, const RowOrder& order,
                uint32_t first, uint32_t cols, const TsvOptions& options) {
  const uint32_t rows = order.count;
  const uint32_t block_rows = block_rows_for(cols);
  std::optional<SharedTexts> first_texts;
  std::optional<SharedTexts> second_texts;
  if (auto pages = finished_shared_pages(document)) {
    first_texts.emplace(pages);
    second_texts.emplace(std::move(pages));
  }
  SharedTexts* const first_reader = first_texts ? &*first_texts : nullptr;
  SharedTexts* const second_reader = second_texts ? &*second_texts : nullptr;
  std::string first_text;
  std::string second_text;
  uint32_t row = first;
  while (row < rows) {
    const uint32_t middle = row + std::min(block_rows, rows - row);
    const uint32_t end = middle + std::min(block_rows, rows - middle);
    std::thread helper;
    if (middle < end) {
      try {
        helper = std::thread([&, middle, end] {
          render_rows(document, state, order, middle, end, cols, options, second_reader,
                      second_text);
        });
      } catch (const std::system_error&) {
        // No thread to spare: render both blocks here.
      }
    }
    render_rows(document, state, order, row, middle, cols, options, first_reader, first_text);
    if (helper.joinable()) {
      helper.join();
    } else {
      render_rows(document, state, order, middle, end, cols, options, second_reader, second_text);
    }
    if (!write_out(first_text) || !write_out(second_text)) return false;
    first_text.clear();
    second_text.clear();
    row = end;
  }
  return true;
}

// Rows rendered while the sheet loads, held until its last column is known.
struct AheadBlock {
  std::string text;
  std::vector<uint32_t> row_ends;  // each row's CR LF in text
  uint32_t cols = 0;               // the columns it was rendered with
};

// Text rendered ahead of the load's end is held up to this size; past it
// the rest is rendered once the load has ended.
constexpr size_t kAheadBytes = size_t{64} << 20;

// Rows rendered under one read lock while the sheet loads.
constexpr uint32_t kLoadingSliceRows = 256;

// Renders the sheet's complete rows, block by block, while it loads; answers
// the blocks once the load has ended. Rows below the store's row count are
// complete: the writer moves rows into the store whole.
std::vector<AheadBlock> render_while_loading(Document& document, uint64_t sheet,
                                             const SheetState& state, const TsvOptions& options) {
  std::vector<AheadBlock> ahead;
  size_t ahead_bytes = 0;
  uint32_t next = 0;  // the first row not rendered yet
  size_t last_size = 0;
  bool rendering = true;
  SharedStringPool* pool =
      document.shared_strings() ? &document.shared_strings()->pool() : nullptr;
  std::optional<SharedTexts> texts;  // one reader for every slice
  ProgressLine progress;
  while (!state.done.load(std::memory_order_acquire)) {
    uint32_t rows = 0;
    uint32_t cols = 0;
    std::optional<uint32_t> last_shared;
    {
      const auto store = state.read_store();
      rows = store->rows();
      cols = store->cols();
      last_shared = store->max_shared_index();
    }
    const uint32_t block_rows = block_rows_for(cols);
    if (rendering && ahead_bytes < kAheadBytes && rows - next >= block_rows) {
      // Every string these rows show must be read first, or it would be
      // written as still pending; a failing pool is reported at the end.
      if (pool != nullptr && last_shared && !pool->wait_for(*last_shared)) {
        rendering = false;
        continue;
      }
      if (!texts) {
        if (auto pages = finished_shared_pages(document)) texts.emplace(std::move(pages));
      }
      AheadBlock block;
      block.cols = cols;
      // About the size of the last block, so the text is not moved as it grows.
      block.text.reserve(last_size + last_size / 8);
      block.row_ends.reserve(block_rows);
      // In slices, each under a read lock of its own: the loading thread
      // needs the write lock for every batch, and a whole block rendered
      // under one lock held it off for milliseconds at a time, so the load
      // took twice as long beside the rendering as alone.
      for (uint32_t slice = next; slice < next + block_rows; slice += kLoadingSliceRows) {
        const uint32_t slice_end = std::min(slice + kLoadingSliceRows, next + block_rows);
        render_rows(document, state, RowOrder{nullptr, rows}, slice, slice_end, cols, options,
                    texts ? &*texts : nullptr, block.text, &block.row_ends);
      }
      ahead_bytes += block.text.size();
      last_size = block.text.size();
      ahead.push_back(std::move(block));
      next += block_rows;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const SheetStatus status = document.status(sheet, UINT64_MAX);
    progress.update(status.rows, status.estimated_rows);
  }
  progress.clear();
  return ahead;
}

// Writes the blocks rendered ahead, each row widened to the sheet's final
// columns; answers the first row still to render, or nothing when writing
// failed.
std::optional<uint32_t> write_ahead(std::vector<AheadBlock>& ahead, uint32_t cols) {
  uint32_t next = 0;
  std::string widened;
  for (AheadBlock& block : ahead) {
    bool written = false;
    if (block.cols == cols) {
      written = write_out(block.text);
    } else {
      widened.clear();
      append_widened_rows(widened, block.text, block.row_ends, cols - block.cols);
      written = write_out(widened);
    }
    if (!written) return std::nullopt;
    next += static_cast<uint32_t>(block.row_ends.size());
    std::string().swap(block.text);
    std::vector<uint32_t>().swap(block.row_ends);
  }
  return next;
}

bool wants_view(const Arguments& args) {
  return !args.quick.empty() || !args.filters.empty() || args.sort.has_value();
}

ViewSpec view_spec(const Arguments& args) {
  ViewSpec spec;
  spec.quick = args.quick;
  for (const ColumnPattern& filter : args.filters) {
    spec.filters.push_back(ColumnFilter{filter.col, filter.pattern, std::nullopt, std::nullopt});
  }
  if (args.sort) spec.sort = SortBy{*args.sort, args.descending};
  return spec;
}

}  // namespace

int run_cat(Document& document, const Arguments& args) {
  const uint64_t sheet = args.sheet.value_or(document.active());
  const TsvOptions options{.raw = args.raw, .skip_hidden_cols = false};
  if (!wants_view(args)) {
    const std::shared_ptr<SheetState> state = start_load(document, sheet);
    if (!state) return kExitLoadFailed;
    std::vector<AheadBlock> ahead = render_while_loading(document, sheet, *state, options);
    int exit_status = end_of_load(document, sheet, "written") ? kExitOk : kExitLoadFailed;
    if (!wait_for_shared_strings(document, *state)) exit_status = kExitLoadFailed;
    const SheetStatus status = document.status(sheet, UINT64_MAX);
    if (status.value_rows == 0 || status.value_cols == 0) return exit_status;
    const std::optional<uint32_t> next = write_ahead(ahead, status.value_cols);
    if (!next || !write_rows(document, *state, RowOrder{nullptr, status.value_rows}, *next,
                             status.value_cols, options)) {
      report("cannot write the output");
      return kExitLoadFailed;
    }
    return exit_status;
  }

  const LoadedSheet loaded = load_to_end(document, sheet, "written");
  if (!loaded.state) return kExitLoadFailed;
  const std::shared_ptr<SheetState>& state = loaded.state;
  const SheetStatus status = document.status(sheet, UINT64_MAX);

  int exit_status = loaded.complete ? kExitOk : kExitLoadFailed;
  if (!wait_for_shared_strings(document, *state)) exit_status = kExitLoadFailed;

  if (status.value_rows == 0 || status.value_cols == 0) return exit_status;
  // Nothing else runs on this document, so the view is never overtaken.
  set_view(document, sheet, view_spec(args));
  const std::shared_ptr<const View> view = document.view(sheet);
  if (!view) {
    report("the rows could not be sorted or filtered");
    return kExitLoadFailed;
  }
  const RowOrder order{view.get(), static_cast<uint32_t>(view->rows.size())};
  if (!write_rows(document, *state, order, 0, status.value_cols, options)) {
    report("cannot write the output");
    return kExitLoadFailed;
  }
  return exit_status;
}

}  // namespace lumacel::cli
