#include "query/copy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "doc/tsv_row.h"
#include "query/shared_texts.h"
#include "query/view_rows.h"
#include "query/workers.h"

namespace lumacel {

namespace {

constexpr auto kRowWait = std::chrono::milliseconds(50);
const char* const kCancelled = "Copy cancelled";

std::string too_many_cells(uint64_t cells) {
  return "That is " + std::to_string(cells) + " cells. Copy up to " +
         std::to_string(kCopyCellLimit) + " at a time.";
}

bool cancel_requested(const Document& document) {
  return document.copy_cancel.load(std::memory_order_relaxed);
}

// Waits until the last selected row has arrived, the sheet is done, or the
// sheet has a view; false when the copy was cancelled meanwhile.
bool wait_for_rows(const Document& document, uint64_t sheet, const SheetState& state,
                   uint32_t r1) {
  for (;;) {
    if (state.done.load(std::memory_order_acquire)) return true;
    if (r1 < state.read_store()->rows()) return true;
    if (document.view(sheet)) return true;
    if (cancel_requested(document)) return false;
    std::this_thread::sleep_for(kRowWait);
  }
}

// The largest shared-string index among the cells to copy, if any.
std::optional<uint32_t> largest_shared_index(const SheetStore& store, const View* view,
                                             uint32_t r0, uint64_t last_row, uint32_t c0,
                                             uint32_t last_col) {
  std::optional<uint32_t> largest;
  for (uint64_t j = r0; j <= last_row; ++j) {
    const uint32_t row = view ? view->rows[j] : static_cast<uint32_t>(j);
    for (uint64_t c = c0; c <= last_col; ++c) {
      const StoredCell cell = store.get_cell(row, static_cast<uint32_t>(c));
      if (cell.cell_tag() == CellTag::SharedString && (!largest || cell.index > *largest)) {
        largest = cell.index;
      }
    }
  }
  return largest;
}

// Every shared string the selection shows is loaded, or the error to fail
// with. A pool already finished without error needs no walk.
Result<void, std::string> wait_for_shared_strings(const Document& document,
                                                  const SheetStore& store, const View* view,
                                                  uint32_t r0, uint64_t last_row, uint32_t c0,
                                                  uint32_t last_col) {
  if (!document.shared_strings() || last_row < r0 || last_col < c0) return {};
  SharedStringPool& pool = document.shared_strings()->pool();
  if (!store.max_shared_index()) return {};
  if (pool.is_done() && pool.wait_all()) return {};
  const auto largest = largest_shared_index(store, view, r0, last_row, c0, last_col);
  if (!largest) return {};
  auto waited = pool.wait_for(*largest, [&] { return cancel_requested(document); });
  if (waited) return {};
  if (waited.error().kind() == ReadError::Kind::Cancelled) return fail(std::string(kCancelled));
  return fail(waited.error().text());
}

// The selection rows to write and how, shared by the threads that render
// them. The store's read lock is held by the copy for the whole walk.
struct RowWalk {
  Document& document;
  const SheetStore& store;
  const CellRenderer& renderer;
  const View* view;
  const TsvOptions& tsv;
  const CopyOptions& options;
  uint64_t first;  // selection rows first to last, both included
  uint64_t last;
  uint32_t c0;
  uint32_t last_col;
};

// Rows [from, to) of the walk into out; answers the cells written.
uint64_t render_rows(const RowWalk& walk, uint64_t from, uint64_t to,
                     const SharedTextLookup& shared, std::string& out) {
  const std::vector<uint32_t>& hidden_rows = walk.store.hidden_rows();
  TsvRowWriter writer(walk.store, walk.renderer, walk.c0, walk.last_col, walk.tsv, shared);
  std::vector<uint32_t> rows;
  rows.reserve(static_cast<size_t>(to - from));
  for (uint64_t j = from; j < to; ++j) {
    const uint32_t row = walk.view ? walk.view->rows[j] : static_cast<uint32_t>(j);
    if (!walk.options.query.show_hidden &&
        std::binary_search(hidden_rows.begin(), hidden_rows.end(), row)) {
      continue;
    }
    rows.push_back(row);
  }
  return writer.append_rows(out, rows);
}

// The shared strings as one snapshot for the rendering threads, once the
// pool holds every string (copy waited for the ones it shows); null when
// cells render through the pool as usual.
std::shared_ptr<const SharedTexts::Pages> shared_pages(const Document& document) {
  if (!document.shared_strings()) return nullptr;
  SharedStringPool& pool = document.shared_strings()->pool();
  if (!pool.is_done()) return nullptr;
  return std::make_shared<const SharedTexts::Pages>(pool.snapshot());
}

// Renders the walk's rows in pieces of kCopyProgressRows on several threads,
// appending the pieces in order; publishes progress and obeys cancel between
// pieces. False when cancelled.
bool walk_rows(const RowWalk& walk, CopiedText& copied) {
  Document& document = walk.document;
  const uint64_t pieces = (walk.last - walk.first) / kCopyProgressRows + 1;
  const unsigned workers = static_cast<unsigned>(std::min<uint64_t>(
      walk.options.query.workers != 0 ? walk.options.query.workers : query_worker_count(),
      pieces));
  const std::shared_ptr<const SharedTexts::Pages> pages = shared_pages(document);
  // A round gives each worker a few pieces; its texts are appended, in
  // order, before the next round starts, so at most one round's text is held
  // twice.
  const uint64_t round_pieces = uint64_t{workers} * 4;
  std::vector<std::string> texts(round_pieces);
  std::vector<uint64_t> cells(round_pieces);
  // One shared-string reader per worker for the whole walk: its unpacked
  // pages serve every round, where a reader per round unpacked the same
  // pages again each time.
  std::vector<std::optional<SharedTexts>> readers(workers);
  std::vector<SharedTextLookup> lookups(workers);
  if (pages) {
    for (unsigned w = 0; w < workers; ++w) {
      readers[w].emplace(pages);
      lookups[w] = [reader = &*readers[w]](uint32_t index) { return reader->get(index); };
    }
  }
  for (uint64_t round_first = 0; round_first < pieces; round_first += round_pieces) {
    const uint64_t count = std::min(round_pieces, pieces - round_first);
    std::atomic<uint64_t> next{0};
    std::atomic<bool> cancelled{false};
    run_workers(workers, [&](unsigned worker) {
      const SharedTextLookup& shared = lookups[worker];
      for (uint64_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
        if (cancel_requested(document)) {
          cancelled.store(true, std::memory_order_relaxed);
          return;
        }
        const uint64_t from = walk.first + (round_first + i) * kCopyProgressRows;
        const uint64_t to = std::min(from + kCopyProgressRows, walk.last + 1);
        texts[i].clear();
        cells[i] = render_rows(walk, from, to, shared, texts[i]);
      }
    });
    if (cancelled.load(std::memory_order_relaxed) || cancel_requested(document)) return false;
    if (round_first == 0 && count < pieces) {
      // Room for the whole text at the first round's rate, so it is not
      // copied again and again as it grows.
      uint64_t bytes = 0;
      for (uint64_t i = 0; i < count; ++i) bytes += texts[i].size();
      copied.text.reserve(static_cast<size_t>(bytes * pieces / count * 11 / 10));
    }
    for (uint64_t i = 0; i < count; ++i) {
      copied.text += texts[i];
      copied.cells += cells[i];
      std::string().swap(texts[i]);
    }
    const uint64_t done = std::min((round_first + count) * kCopyProgressRows,
                                   walk.last - walk.first + 1);
    document.copy_done.store(done, std::memory_order_relaxed);
  }
  return true;
}

}  // namespace

Result<CopiedText, std::string> copy(Document& document, uint64_t sheet, const Sel& sel,
                                     const CopyOptions& options) {
  document.copy_cancel.store(false, std::memory_order_relaxed);
  document.copy_done.store(0, std::memory_order_relaxed);
  document.copy_total.store(0, std::memory_order_relaxed);
  const std::shared_ptr<SheetState> state = document.sheet_state(sheet);
  if (!state) return fail(std::string("That sheet is not loaded"));
  if (!wait_for_rows(document, sheet, *state, sel.r1)) return fail(std::string(kCancelled));

  const std::shared_ptr<const View> view = document.view(sheet);
  auto store = state->read_store();
  const uint64_t available = view ? view->rows.size() : store->rows();
  const uint64_t last_row = std::min<uint64_t>(available == 0 ? 0 : available - 1, sel.r1);
  const uint32_t cols = store->cols();
  const uint32_t last_col = std::min(cols == 0 ? 0 : cols - 1, sel.c1);
  const uint64_t rows_out = last_row >= sel.r0 ? last_row - sel.r0 + 1 : 1;
  const uint64_t cells_out = rows_out * (last_col >= sel.c0 ? uint64_t{last_col} - sel.c0 + 1 : 1);
  const uint64_t asked =
      (uint64_t{sel.r1} - sel.r0 + 1) * (uint64_t{sel.c1} - sel.c0 + 1);
  if (std::min(asked, cells_out) > kCopyCellLimit) return fail(too_many_cells(cells_out));
  document.copy_total.store(rows_out, std::memory_order_relaxed);

  if (auto waited = wait_for_shared_strings(document, *store, view.get(), sel.r0, last_row,
                                            sel.c0, last_col);
      !waited) {
    return fail(std::move(waited).error());
  }
  // The header row lies outside the selection: its strings are waited for
  // too, or a header still being read would be copied as an empty text.
  if (options.headers && sel.r0 != 0) {
    if (auto waited = wait_for_shared_strings(document, *store, nullptr, 0, 0, sel.c0, last_col);
        !waited) {
      return fail(std::move(waited).error());
    }
  }

  CopiedText copied;
  const CellRenderer renderer = document.renderer();
  const TsvOptions tsv{.raw = options.raw, .skip_hidden_cols = !options.query.show_hidden};
  if (options.headers && sel.r0 != 0) {
    copied.cells += append_tsv_row(copied.text, *store, renderer, 0, sel.c0, last_col, tsv);
  }
  if (last_row >= sel.r0) {
    const RowWalk walk{document, *store,   renderer, view.get(), tsv,
                       options,  sel.r0,   last_row, sel.c0,     last_col};
    if (!walk_rows(walk, copied)) return fail(std::string(kCancelled));
  }
  document.copy_done.store(rows_out, std::memory_order_relaxed);
  return copied;
}

CopyProgress copy_progress(const Document& document) {
  return CopyProgress{document.copy_done.load(std::memory_order_relaxed),
                      document.copy_total.load(std::memory_order_relaxed)};
}

void cancel_copy(Document& document) {
  document.copy_cancel.store(true, std::memory_order_relaxed);
}

}  // namespace lumacel
