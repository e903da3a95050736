#include "query/find.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "query/view_rows.h"
#include "query/workers.h"

namespace lumacel {

namespace {

struct FindRun {
  Document& document;
  const SheetState& state;
  const Matcher& matcher;
  const QueryOptions& options;
  uint64_t generation;
  std::atomic<uint32_t> next_block{0};
  std::atomic<uint64_t> hit_count{0};
  std::atomic<bool> cancelled{false};

  bool overtaken() const {
    return document.find_generation.load(std::memory_order_relaxed) != generation;
  }
};

void scan_block(const FindRun& run, const Matcher& matcher, const SheetStore& store,
                const RowBlock& block, ScanMemo& memo, RowBitmap& hidden,
                std::vector<CellHit>& hits, size_t& found) {
  const bool show_hidden = run.options.show_hidden;
  const RowBitmap* skip =
      !show_hidden && hidden_rows_of_block(store, block.number, hidden) ? &hidden : nullptr;
  const ChunkScan scan{matcher, store, skip};
  for (uint32_t col = 0; col < block.chunks.size(); ++col) {
    if (block.chunks[col].empty()) continue;
    if (!show_hidden && store.is_col_hidden(col)) continue;
    found += find_in_chunk(scan, block.chunks[col], block.first_row(), col, memo, hits);
  }
}

void work(FindRun& run, std::vector<CellHit>& hits) {
  ScanMemo memo;
  RowBitmap hidden;
  std::optional<Matcher> retargeted;  // the matcher for a format table installed since
  for (;;) {
    const uint32_t b = run.next_block.fetch_add(1, std::memory_order_relaxed);
    {
      auto store = run.state.read_store();
      const uint64_t blocks = (uint64_t{store->rows()} + BLOCK_ROWS - 1) / BLOCK_ROWS;
      if (b >= blocks || run.hit_count.load(std::memory_order_relaxed) >= kFindHitCap) break;
      const Matcher* matcher = retargeted ? &*retargeted : &run.matcher;
      auto formats = run.document.formats();
      if (formats.get() != matcher->formats()) {
        retargeted = run.matcher.with_formats(std::move(formats));
        matcher = &*retargeted;
      }
      if (const RowBlock* block = store->find_block(b)) {
        size_t found = 0;
        scan_block(run, *matcher, *store, *block, memo, hidden, hits, found);
        run.hit_count.fetch_add(found, std::memory_order_relaxed);
      }
    }
    if (run.options.after_block) run.options.after_block();
    if (run.overtaken()) {
      run.cancelled.store(true, std::memory_order_relaxed);
      break;
    }
  }
}

// Rows become view positions; hits in rows the view leaves out go.
void map_to_view(const View& view, std::vector<CellHit>& hits) {
  if (hits.empty()) return;
  uint32_t max_row = 0;
  for (const CellHit& hit : hits) max_row = std::max(max_row, hit.row);
  const std::vector<uint32_t> positions = view_positions_up_to(view, max_row);
  std::erase_if(hits, [&](CellHit& hit) {
    const uint32_t position = positions[hit.row];
    if (position == kNotInView) return true;
    hit.row = position;
    return false;
  });
  std::sort(hits.begin(), hits.end());
}

}  // namespace

FindResult find(Document& document, uint64_t sheet, std::string_view query,
                const QueryOptions& options) {
  const uint64_t generation = document.find_generation.fetch_add(1) + 1;
  FindResult result;
  const std::shared_ptr<SheetState> state = document.sheet_state(sheet);
  if (!state || Matcher(query).empty()) return result;

  const auto overtaken = [&] { return document.find_generation.load() != generation; };
  std::optional<Matcher> matcher = Matcher::build(query, document, overtaken);
  if (!matcher) {
    result.cancelled = true;
    return result;
  }

  FindRun run{document, *state, *matcher, options, generation};
  const unsigned count = options.workers != 0 ? options.workers : query_worker_count();
  std::vector<std::vector<CellHit>> lists(count);
  run_workers(count, [&](unsigned worker) { work(run, lists[worker]); });

  size_t total = 0;
  for (const auto& list : lists) total += list.size();
  result.hits.reserve(total);
  for (auto& list : lists) {
    result.hits.insert(result.hits.end(), list.begin(), list.end());
    std::vector<CellHit>().swap(list);
  }
  std::sort(result.hits.begin(), result.hits.end());
  if (result.hits.size() >= kFindHitCap) {
    result.capped = true;
    result.hits.resize(kFindHitCap);
  }
  if (const auto view = document.view(sheet)) map_to_view(*view, result.hits);
  result.partial = !state->done.load(std::memory_order_acquire);
  result.cancelled = run.cancelled.load(std::memory_order_relaxed);
  return result;
}

}  // namespace lumacel
