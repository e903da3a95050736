// Time from open_file until the first 50 rows of the active sheet are
// readable through read_window: loaded, and no shared string still pending.
//   first_rows FILE [--runs N]
// Prints one JSON line with the median and every run, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "doc/document.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kRows = 50;
constexpr uint32_t kCols = 32;  // one window tile wide

// True when every one of the first kRows rows has arrived (or the load is
// over) and none of their cells is still pending.
bool first_rows_ready(const lumacel::Document& document, uint64_t sheet) {
  const lumacel::SheetStatus status = document.status(sheet, UINT64_MAX);
  if (status.rows < kRows && !status.done) return false;
  const std::vector<uint8_t> window = document.read_window(sheet, 0, kRows, 0, kCols);
  size_t pos = 0;
  while (pos + 5 <= window.size()) {
    if (window[pos] == static_cast<uint8_t>(lumacel::CellKind::PENDING)) return false;
    const uint32_t length = window[pos + 1] | window[pos + 2] << 8 | window[pos + 3] << 16 |
                            static_cast<uint32_t>(window[pos + 4]) << 24;
    pos += 5 + length;
  }
  return true;
}

double one_run(const std::string& path) {
  const auto start = Clock::now();
  auto opened = lumacel::open_file(path);
  if (!opened) {
    std::fprintf(stderr, "first_rows: %s\n", opened.error().detail.c_str());
    std::exit(2);
  }
  auto& document = **opened;
  const uint64_t sheet = document.active();
  if (!document.load_sheet(sheet)) std::exit(1);
  while (!first_rows_ready(document, sheet)) std::this_thread::yield();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  document.close();
  // Let the cancelled load end before the next run competes with it.
  const auto state = document.sheet_state(sheet);
  while (!state->done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: first_rows FILE [--runs N]\n", stderr);
    return 2;
  }
  int runs = 5;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(one_run(argv[1]));
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("{\"file\":\"%s\",\"median_ms\":%.2f,\"runs_ms\":[", argv[1],
              sorted[sorted.size() / 2]);
  for (size_t i = 0; i < times.size(); ++i) std::printf("%s%.2f", i ? "," : "", times[i]);
  std::printf("]}\n");
  return 0;
}
