// Load benchmark: how long one sheet of a workbook takes to reach the store,
// against the floor of merely inflating the sheet's part.
//   xlsx_load FILE [--sheet N] [--runs 5]
// Prints one JSON line with the medians of the runs:
//   cells, floor_s, load_s, ratio, cells_per_s, store_bytes_per_cell,
//   first_rows_ms, peak_rss_mb, close_ms (freeing the loaded store), and
//   load_cpu_s: the processor time of the thread that parses and writes the
//   store (inflating runs ahead on a thread of its own), which a busy machine
//   disturbs less than the wall time.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "doc/package_source.h"

#include "bench_timing.h"

namespace {

double thread_cpu_s() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using lumacel::bench::Clock;
using lumacel::bench::median;
using lumacel::bench::seconds_since;

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "xlsx_load: %s\n", message.c_str());
  std::exit(1);
}

// The floor: stream-inflate the sheet's part and nothing else.
double inflate_floor(const lumacel::WorkbookPackage& package, uint32_t sheet) {
  const auto start = Clock::now();
  auto reader = package.archive.open_entry(package.sheets[sheet].part);
  if (!reader) die(reader.error());
  std::vector<uint8_t> buffer(256 * 1024);
  for (;;) {
    auto n = reader->read(buffer);
    if (!n) die(n.error());
    if (*n == 0) break;
  }
  return seconds_since(start);
}

struct LoadRun {
  double load_s = 0;
  double load_cpu_s = 0;
  double first_rows_ms = 0;
  uint64_t cells = 0;
  uint64_t store_bytes = 0;
  double close_ms = 0;
};

LoadRun load_once(const std::string& path, uint32_t sheet) {
  LoadRun run;
  auto owned_state = std::make_unique<lumacel::SheetState>();
  lumacel::SheetState& state = *owned_state;
  std::atomic<bool> loading{true};
  std::atomic<double> first_rows_at{-1};
  const auto start = Clock::now();

  // Watches the store the way the window does, until 50 rows are readable.
  std::thread watcher([&] {
    while (loading.load()) {
      {
        if (state.read_store()->rows() >= 50) {
          first_rows_at = seconds_since(start) * 1000.0;
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  auto package = lumacel::open_package(path);
  if (!package) die(package.error().text());
  const double cpu_start = thread_cpu_s();
  lumacel::SheetWriter writer(state);
  auto result = lumacel::read_sheet(*package, sheet, writer, state.cancelled, state.bytes_done);
  if (!result) die(result.error().text());
  writer.flush();
  writer.finish();
  run.load_s = seconds_since(start);
  run.load_cpu_s = thread_cpu_s() - cpu_start;
  loading = false;
  watcher.join();
  if (writer.error()) die(*writer.error());

  {
    const auto store = state.read_store();
    run.cells = store->cells();
    run.store_bytes = store->memory_bytes();
  }
  run.first_rows_ms = first_rows_at.load() >= 0 ? first_rows_at.load() : run.load_s * 1000.0;
  // Closing a document frees its store; the window waits for none of it, but
  // the memory must come back promptly.
  const auto close_start = Clock::now();
  owned_state.reset();
  run.close_ms = seconds_since(close_start) * 1000.0;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die("usage: xlsx_load FILE [--sheet N] [--runs N]");
  const std::string path = argv[1];
  uint32_t sheet = 0;
  int runs = 5;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--sheet") sheet = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }

  auto package = lumacel::open_package(path);
  if (!package) die(package.error().text());
  if (sheet >= package->sheets.size()) die("no such sheet");

  std::vector<double> floors, loads, load_cpus, firsts, bytes_per_cell, closes;
  uint64_t cells = 0;
  for (int i = 0; i < runs; ++i) {
    floors.push_back(inflate_floor(*package, sheet));
    const LoadRun run = load_once(path, sheet);
    loads.push_back(run.load_s);
    load_cpus.push_back(run.load_cpu_s);
    firsts.push_back(run.first_rows_ms);
    closes.push_back(run.close_ms);
    cells = run.cells;
    bytes_per_cell.push_back(run.cells ? static_cast<double>(run.store_bytes) / run.cells : 0);
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double floor_s = median(floors);
  const double load_s = median(loads);
  std::printf(
      "{\"file\":\"%s\",\"cells\":%llu,\"floor_s\":%.4f,\"load_s\":%.4f,\"ratio\":%.3f,"
      "\"cells_per_s\":%.0f,\"store_bytes_per_cell\":%.3f,\"first_rows_ms\":%.2f,"
      "\"peak_rss_mb\":%.1f,\"close_ms\":%.2f,\"load_cpu_s\":%.4f,\"runs\":%d}\n",
      path.c_str(), static_cast<unsigned long long>(cells), floor_s, load_s, load_s / floor_s,
      static_cast<double>(cells) / load_s, median(bytes_per_cell), median(firsts),
      static_cast<double>(usage.ru_maxrss) / 1024.0, median(closes), median(load_cpus), runs);
  return 0;
}
