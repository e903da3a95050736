// The store's share of loading a sheet: pushing cells through a SheetWriter
// with the readers' row_done/flush rhythm, then finish; and reading cells
// back. Counters: ns_per_cell (wall time per cell), cpu_ns_per_cell (this
// thread's processor time per cell, steadier on a busy machine) and
// store_bytes_per_cell (SheetStore::memory_bytes() after finish).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include <cstdint>
#include <memory>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "store/sheet_writer.h"

namespace lumacel {
namespace {

double thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

double wall_ns() {
  return std::chrono::duration<double, std::nano>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr uint32_t ROWS = 1'000'000;
constexpr uint32_t COLS = 10;

// Loads ROWS x COLS cells; value_of(row, col) gives each cell's value and
// style_of(row, col) its style.
template <class ValueOf, class StyleOf>
void load_sheet(benchmark::State& bench, ValueOf value_of, StyleOf style_of) {
  size_t bytes = 0;
  double wall = 0;
  double cpu = 0;
  for (auto _ : bench) {
    const double wall_start = wall_ns();
    const double cpu_start = thread_cpu_ns();
    auto state = std::make_unique<SheetState>();
    SheetWriter writer(*state);
    for (uint32_t row = 0; row < ROWS; ++row) {
      for (uint32_t col = 0; col < COLS; ++col)
        writer.push_cell(row, col, style_of(row, col), value_of(row, col));
      if (!writer.row_done(row)) bench.SkipWithError("writer stopped");
    }
    writer.flush();
    writer.finish();
    wall += wall_ns() - wall_start;
    cpu += thread_cpu_ns() - cpu_start;
    bench.PauseTiming();
    bytes = state->read_store()->memory_bytes();
    state.reset();  // freeing is not the store's share of a load
    bench.ResumeTiming();
  }
  const double cells = double{ROWS} * COLS;
  const auto iterations = static_cast<double>(bench.iterations());
  bench.counters["ns_per_cell"] = wall / (iterations * cells);
  bench.counters["cpu_ns_per_cell"] = cpu / (iterations * cells);
  bench.counters["store_bytes_per_cell"] = static_cast<double>(bytes) / cells;
  bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * ROWS * COLS);
}

void BM_LoadNumeric(benchmark::State& bench) {
  load_sheet(
      bench, [](uint32_t row, uint32_t col) { return CellValue::number(row * 0.5 + col); },
      [](uint32_t, uint32_t col) { return static_cast<uint16_t>(col % 3); });
}
BENCHMARK(BM_LoadNumeric)->Unit(benchmark::kMillisecond)->UseRealTime();

// Text-heavy sheets: shared strings in half the columns, a style change every
// few rows, a gap now and then.
void BM_LoadMixed(benchmark::State& bench) {
  load_sheet(
      bench,
      [](uint32_t row, uint32_t col) {
        if ((row + col) % 97 == 0) return CellValue::empty();
        return col % 2 == 0 ? CellValue::shared_string(row * 7 + col)
                            : CellValue::number(row + col * 0.25);
      },
      [](uint32_t row, uint32_t col) { return static_cast<uint16_t>((row / 5 + col) % 4); });
}
BENCHMARK(BM_LoadMixed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cells of a sheet written with inline strings: numbers in half the
// columns, two columns of texts unique to each row and three of a thousand
// repeating names, all pushed as the sheet's own text. The texts are made
// before the clock starts.
void BM_LoadInlineTexts(benchmark::State& bench) {
  std::string bytes_of_texts;
  std::vector<size_t> ends;
  char text[64];
  for (uint32_t i = 0; i < 2 * ROWS; ++i) {
    bytes_of_texts.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "Item %u of the catalogue", i)));
    ends.push_back(bytes_of_texts.size());
  }
  for (uint32_t i = 0; i < 1000; ++i) {
    bytes_of_texts.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "Region %u", i)));
    ends.push_back(bytes_of_texts.size());
  }
  const auto text_at = [&](size_t i) {
    const size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes_of_texts).substr(begin, ends[i] - begin);
  };
  size_t bytes = 0;
  double cpu = 0;
  for (auto _ : bench) {
    const double cpu_start = thread_cpu_ns();
    auto state = std::make_unique<SheetState>();
    SheetWriter writer(*state);
    size_t item = 0;
    for (uint32_t row = 0; row < ROWS; ++row) {
      for (uint32_t col = 0; col < COLS; ++col) {
        if (col % 2 == 0) {
          writer.push_cell(row, col, 0, CellValue::number(row * 0.5 + col));
        } else {
          const size_t i = col < 4 ? item++ : 2 * ROWS + (row * 7 + col * 131) % 1000;
          writer.push_text(row, col, 0, text_at(i));
        }
      }
      if (!writer.row_done(row)) bench.SkipWithError("writer stopped");
    }
    writer.flush();
    writer.finish();
    cpu += thread_cpu_ns() - cpu_start;
    bench.PauseTiming();
    bytes = state->read_store()->memory_bytes();
    state.reset();
    bench.ResumeTiming();
  }
  const double cells = double{ROWS} * COLS;
  bench.counters["cpu_ns_per_cell"] = cpu / (static_cast<double>(bench.iterations()) * cells);
  bench.counters["store_bytes_per_cell"] = static_cast<double>(bytes) / cells;
}
BENCHMARK(BM_LoadInlineTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

// get_cell over a loaded numeric sheet, in the window's 64 x 32 tiles.
void BM_ReadTiles(benchmark::State& bench) {
  SheetState state;
  {
    SheetWriter writer(state);
    for (uint32_t row = 0; row < ROWS; ++row) {
      for (uint32_t col = 0; col < COLS; ++col)
        writer.push_cell(row, col, 0, CellValue::number(row + col));
      writer.row_done(row);
    }
    writer.flush();
    writer.finish();
  }
  uint32_t tile_row = 0;
  const double cpu_start = thread_cpu_ns();
  for (auto _ : bench) {
    const StoreReadAccess store = state.read_store();
    double sum = 0;
    for (uint32_t row = tile_row; row < tile_row + 64; ++row) {
      for (uint32_t col = 0; col < 32; ++col) sum += store->get_cell(row, col).number;
    }
    benchmark::DoNotOptimize(sum);
    tile_row = (tile_row + 7'919 * 64) % (ROWS - 64);
  }
  bench.counters["cpu_ns_per_cell"] =
      (thread_cpu_ns() - cpu_start) / (static_cast<double>(bench.iterations()) * 64 * 32);
}
BENCHMARK(BM_ReadTiles);

// Interning inline strings, a third of them repeats.
void BM_Intern(benchmark::State& bench) {
  std::string text = "inline text 0000000";
  const double cpu_start = thread_cpu_ns();
  for (auto _ : bench) {
    SheetStore store;
    for (uint32_t i = 0; i < 300'000; ++i) {
      const uint32_t id = i % 3 == 0 ? i / 3 : i;
      for (size_t d = 0; d < 7; ++d)
        text[text.size() - 1 - d] = static_cast<char>('0' + (id >> (3 * d)) % 8);
      benchmark::DoNotOptimize(store.intern(text));
    }
  }
  bench.counters["cpu_ns_per_string"] =
      (thread_cpu_ns() - cpu_start) / (static_cast<double>(bench.iterations()) * 300'000);
}
BENCHMARK(BM_Intern)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumacel

BENCHMARK_MAIN();
