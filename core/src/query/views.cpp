#include "query/views.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "doc/window_buffer.h"
#include "query/column_filter.h"
#include "query/matcher.h"
#include "query/row_selection.h"
#include "query/shared_text_reader.h"
#include "query/view_sort.h"
#include "query/workers.h"

namespace lumacel {

namespace {

SetViewResult cancelled_result() {
  SetViewResult result;
  result.cancelled = true;
  return result;
}

// What one worker of set_view gathered: the kept rows of its blocks back to
// back, and where each block's rows start.
struct WorkerRows {
  struct Span {
    uint32_t block = 0;
    size_t begin = 0;
    size_t end = 0;
  };
  std::vector<uint32_t> rows;
  std::vector<Span> spans;
  uint64_t examined = 0;
};

struct FilterRun {
  Document& document;
  const SheetState& state;
  const std::vector<CompiledFilter>& filters;
  const Matcher* quick;
  const QueryOptions& options;
  uint64_t generation;
  std::atomic<uint32_t> next_block{0};
  std::atomic<bool> cancelled{false};

  bool overtaken() const { return document.view_generation.load() != generation; }
};

void filter_blocks(FilterRun& run, WorkerRows& out) {
  RowSelector selector(run.filters, run.options.show_hidden);
  std::optional<Matcher> retargeted;  // the quick matcher for a format table installed since
  for (;;) {
    const uint32_t b = run.next_block.fetch_add(1, std::memory_order_relaxed);
    {
      auto store = run.state.read_store();
      const uint64_t blocks = (uint64_t{store->rows()} + BLOCK_ROWS - 1) / BLOCK_ROWS;
      if (b >= blocks) break;
      const Matcher* quick = run.quick;
      auto formats = run.document.formats();
      if (quick && formats.get() != quick->formats()) {
        if (!retargeted || retargeted->formats() != formats.get()) {
          retargeted = run.quick->with_formats(formats);
        }
        quick = &*retargeted;
      }
      const CellRenderer renderer = run.document.renderer();
      const size_t begin = out.rows.size();
      out.examined += selector.select(*store, renderer, quick, b, out.rows);
      out.spans.push_back(WorkerRows::Span{b, begin, out.rows.size()});
    }
    if (run.options.after_block) run.options.after_block();
    if (run.overtaken()) {
      run.cancelled.store(true, std::memory_order_relaxed);
      break;
    }
  }
}

// Row 0, then every worker's rows in block order: ascending source rows.
std::vector<uint32_t> gather_rows(std::vector<WorkerRows>& workers) {
  std::vector<std::pair<const WorkerRows*, WorkerRows::Span>> spans;
  size_t total = 1;
  for (const WorkerRows& worker : workers) {
    total += worker.rows.size();
    for (const auto& span : worker.spans) spans.emplace_back(&worker, span);
  }
  std::sort(spans.begin(), spans.end(),
            [](const auto& a, const auto& b) { return a.second.block < b.second.block; });
  std::vector<uint32_t> rows;
  rows.reserve(total);
  rows.push_back(0);
  for (const auto& [worker, span] : spans) {
    rows.insert(rows.end(), worker->rows.begin() + static_cast<ptrdiff_t>(span.begin),
                worker->rows.begin() + static_cast<ptrdiff_t>(span.end));
  }
  return rows;
}

}  // namespace

SetViewResult set_view(Document& document, uint64_t sheet, const ViewSpec& spec,
                       const QueryOptions& options) {
  const uint64_t generation = document.view_generation.fetch_add(1) + 1;
  const std::shared_ptr<SheetState> state = document.sheet_state(sheet);
  if (!state) return SetViewResult{};
  const bool partial = !state->done.load(std::memory_order_acquire);
  const std::function<bool()> overtaken = [&document, generation] {
    return document.view_generation.load() != generation;
  };

  SharedStringPool* pool =
      document.shared_strings() ? &document.shared_strings()->pool() : nullptr;
  const std::optional<std::vector<CompiledFilter>> filters =
      compile_filters(spec.filters, pool, overtaken);
  if (!filters) return cancelled_result();
  std::optional<Matcher> quick;
  if (!Matcher(spec.quick).empty()) {
    quick = Matcher::build(spec.quick, document, overtaken);
    if (!quick) return cancelled_result();
  }

  FilterRun run{document, *state, *filters, quick ? &*quick : nullptr, options, generation};
  const unsigned count = options.workers != 0 ? options.workers : query_worker_count();
  std::vector<WorkerRows> workers(count);
  run_workers(count, [&](unsigned worker) { filter_blocks(run, workers[worker]); });
  if (run.cancelled.load()) return cancelled_result();

  SetViewResult result;
  for (const WorkerRows& worker : workers) result.of += static_cast<uint32_t>(worker.examined);
  std::vector<uint32_t> rows = gather_rows(workers);
  workers.clear();

  if (spec.sort) {
    std::optional<SharedTextReader> shared;
    if (pool) {
      auto waited = pool->wait_all(overtaken);
      // A failing pool still sorts: its missing strings show as an error.
      if (!waited && waited.error().kind() == ReadError::Kind::Cancelled) {
        return cancelled_result();
      }
      shared.emplace(*pool);
    }
    auto store = state->read_store();
    if (!sort_view_rows(std::span<uint32_t>(rows).subspan(1), *store, shared ? &*shared : nullptr,
                        spec.sort->col, spec.sort->descending, count, overtaken)) {
      return cancelled_result();
    }
  }

  result.shown = static_cast<uint32_t>(rows.size() - 1);
  result.partial = partial;
  rows.shrink_to_fit();
  auto view = std::make_shared<const View>(View{std::move(rows), partial});
  if (!document.store_view_if_current(sheet, std::move(view), generation)) {
    return cancelled_result();
  }
  return result;
}

void clear_view(Document& document, uint64_t sheet) { document.clear_view(sheet); }

std::vector<uint8_t> read_view(const Document& document, uint64_t sheet, uint32_t r0,
                               uint32_t r1, uint32_t c0, uint32_t c1) {
  std::vector<uint8_t> out;
  if (r1 <= r0) return out;
  const std::shared_ptr<const View> view = document.view(sheet);
  const auto source_row = [&](uint32_t position) -> std::optional<uint32_t> {
    if (!view) return position;
    if (position >= view->rows.size()) return std::nullopt;
    return view->rows[position];
  };
  const uint32_t positions = r1 - r0;
  const uint32_t cols = c1 > c0 ? c1 - c0 : 0;
  reserve_window_buffer(out, uint64_t{positions} * 4, uint64_t{positions} * cols);
  for (uint32_t p = r0; p < r1; ++p) append_u32_le(out, source_row(p).value_or(kBeyondView));
  if (cols == 0) return out;

  const std::shared_ptr<SheetState> state = document.sheet_state(sheet);
  if (!state) {
    out.resize(out.size() + size_t{positions} * cols * kBlankEntryBytes, 0);
    return out;
  }
  auto store = state->read_store();
  const CellRenderer renderer = document.renderer();
  std::string text;
  for (uint32_t p = r0; p < r1; ++p) {
    const std::optional<uint32_t> row = source_row(p);
    for (uint32_t c = c0; c < c1; ++c) {
      text.clear();
      const CellKind kind =
          row ? renderer.render(store->get_cell(*row, c), store->strings(), text) : CellKind::BLANK;
      append_window_entry(out, kind, text);
    }
  }
  return out;
}

std::optional<uint32_t> view_position(const Document& document, uint64_t sheet, uint32_t row) {
  const std::shared_ptr<const View> view = document.view(sheet);
  if (!view) return row;
  const auto found = std::find(view->rows.begin(), view->rows.end(), row);
  if (found == view->rows.end()) return std::nullopt;
  return static_cast<uint32_t>(found - view->rows.begin());
}

}  // namespace lumacel
