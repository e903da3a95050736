// Render cost per value for the formats that fill most grids. Each
// benchmark renders a cycle of 4,096 varied values; "allocs" counts heap
// allocations per value (the output buffer is reused, so the render itself
// should allocate nothing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "format/format_parser.h"
#include "format/format_table.h"
#include "format/general_form.h"
#include "format/render_number.h"
#include "locale/date_pattern.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

}  // namespace

// Counting replacements of the global allocation functions. (GCC takes the
// free() of a replaced operator delete for a mismatch; it is not one.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using lumacel::NumberFormat;

constexpr size_t kValueCount = 4096;

// Amounts with up to four decimals, both signs, over several magnitudes.
std::vector<double> amounts() {
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int64_t> cents(-100000000, 100000000);
  std::uniform_int_distribution<int> scale(0, 4);
  std::vector<double> v(kValueCount);
  for (auto& x : v) {
    const int s = scale(rng);
    double p = 1;
    for (int i = 0; i < s; ++i) p *= 10;
    x = static_cast<double>(cents(rng)) / p;
  }
  return v;
}

// Date-times between 1990 and 2040 with second resolution.
std::vector<double> date_times() {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> day(32874, 51136);
  std::uniform_int_distribution<int> second(0, 86399);
  std::vector<double> v(kValueCount);
  for (auto& x : v) x = day(rng) + second(rng) / 86400.0;
  return v;
}

// Renders values one after another into a reused text with render(out, v)
// and counts the allocations the renderer made.
template <class Render>
void render_each(benchmark::State& state, const std::vector<double>& values, Render render) {
  std::string out;
  out.reserve(64);
  size_t i = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    out.clear();
    render(out, values[i]);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % values.size();
  }
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void run(benchmark::State& state, const NumberFormat* format, const std::vector<double>& values) {
  render_each(state, values, [format](std::string& out, double value) {
    if (format) {
      lumacel::append_number(out, *format, value, false);
    } else {
      lumacel::append_general(out, value);
    }
  });
}

NumberFormat parsed(const std::string& code) { return *lumacel::parse_format(code); }

void BM_General(benchmark::State& state) { run(state, nullptr, amounts()); }

void BM_Fixed2(benchmark::State& state) {
  const NumberFormat f = parsed("0.00");
  run(state, &f, amounts());
}

void BM_Grouped2(benchmark::State& state) {
  const NumberFormat f = parsed("#,##0.00");
  run(state, &f, amounts());
}

void BM_Scientific(benchmark::State& state) {
  const NumberFormat f = parsed("0.00E+00");
  run(state, &f, amounts());
}

void BM_DateTime(benchmark::State& state) {
  const NumberFormat f = parsed("yyyy-mm-dd hh:mm:ss");
  run(state, &f, date_times());
}

void BM_BuiltinShortDate(benchmark::State& state) {
  const std::vector<uint32_t> ids = {14};
  const auto table = lumacel::resolve_style_formats(ids, {}, lumacel::locale_date_pattern());
  run(state, table.find(0)->format.get(), date_times());
}

// Codes that used to fall back to General: a fraction, conditions, and the
// accounting format with its fill and text section, asked for its marks as
// the window does.
void BM_Fraction(benchmark::State& state) {
  const NumberFormat f = parsed("# ?\?/?\?");
  run(state, &f, amounts());
}

void BM_Conditional(benchmark::State& state) {
  const NumberFormat f = parsed("[<1000]0;[<1000000]0.0,\"K\";0.0,,\"M\"");
  run(state, &f, amounts());
}

void BM_AccountingMarks(benchmark::State& state) {
  const NumberFormat f =
      parsed("_(\"$\"* #,##0.00_);[Red]_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
  const auto values = amounts();
  std::string out;
  out.reserve(64);
  lumacel::RenderMarks marks;
  size_t i = 0;
  for (auto _ : state) {
    out.clear();
    lumacel::append_number(out, f, values[i], false, &marks);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(marks.color);
    i = (i + 1) % values.size();
  }
}

// The form that returns a fresh string per value, for comparison.
void BM_DateTimeFreshString(benchmark::State& state) {
  const NumberFormat f = parsed("yyyy-mm-dd hh:mm:ss");
  const auto values = date_times();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lumacel::render_number(f, values[i], false));
    i = (i + 1) % values.size();
  }
}

// Through a workbook's format table, as the grid and the command line
// render: the formats that have a plan take the values through it.
void run_styled(benchmark::State& state, uint32_t id, const std::vector<double>& values) {
  const std::vector<uint32_t> ids = {id};
  const auto table = lumacel::resolve_style_formats(ids, {}, lumacel::locale_date_pattern());
  render_each(state, values, [&table](std::string& out, double value) {
    lumacel::append_styled_number(out, table, 0, value, false);
  });
}

void BM_StyledGeneral(benchmark::State& state) { run_styled(state, 0, amounts()); }
void BM_StyledFixed2(benchmark::State& state) { run_styled(state, 2, amounts()); }
void BM_StyledGrouped2(benchmark::State& state) { run_styled(state, 4, amounts()); }
void BM_StyledShortDate(benchmark::State& state) { run_styled(state, 14, date_times()); }
void BM_StyledDateTime(benchmark::State& state) { run_styled(state, 22, date_times()); }

BENCHMARK(BM_General);
BENCHMARK(BM_Fixed2);
BENCHMARK(BM_Grouped2);
BENCHMARK(BM_Scientific);
BENCHMARK(BM_DateTime);
BENCHMARK(BM_BuiltinShortDate);
BENCHMARK(BM_DateTimeFreshString);
BENCHMARK(BM_Fraction);
BENCHMARK(BM_Conditional);
BENCHMARK(BM_AccountingMarks);
BENCHMARK(BM_StyledGeneral);
BENCHMARK(BM_StyledFixed2);
BENCHMARK(BM_StyledGrouped2);
BENCHMARK(BM_StyledShortDate);
BENCHMARK(BM_StyledDateTime);

}  // namespace

BENCHMARK_MAIN();
