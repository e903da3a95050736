// Query benchmark: the queries of a loaded 1,000,000 x 10 sheet against the
// floor of plain tools over the same sheet's text.
//   query_bench [--rows N] [--cols N] [--runs N] [--dir DIR] [--shape inline|shared]
// For each shape of generated workbook (the generator's mix with inline
// strings, and the same cells with every text a shared string, as the
// spreadsheet application writes them) it loads the sheet once and prints one
// JSON line of medians over the runs:
//   find_word_s    find of a text that one cell shows (a whole-sheet scan)
//   find_number_s  find of digits that a few hundred numbers show
//   stats_all_s    stats over every cell
//   edge_s         Ctrl+Down from row 2 of column A to the last row, then
//                  Ctrl+Up back to the first (the column is filled throughout)
//   copy_all_s     copy of the whole sheet as shown (copy_mb_s: its text rate)
//   grep_s         grep -F -c of the same text over `lumacel-cli cat` output,
//                  read from the page cache
//   gnu_sort_s     GNU sort -t TAB -k10,10 --parallel=2 of that output (the
//                  distinct-text column), in the C locale
//   sort_text_s, sort_number_s, quick_filter_s, column_values_capped_s
//                  the view queries (view_queries.h)
// Workbooks and their text go to DIR (bench/out by default) and are reused.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "doc/document.h"
#include "query/copy.h"
#include "query/edge.h"
#include "query/find.h"
#include "query/stats.h"
#include "view_queries.h"

#ifndef LUMACEL_GEN_WORKBOOK
#error "LUMACEL_GEN_WORKBOOK must name the generator"
#endif
#ifndef LUMACEL_CLI
#error "LUMACEL_CLI must name lumacel-cli"
#endif

#include "bench_timing.h"

namespace {

using lumacel::Document;
using lumacel::bench::Clock;
using lumacel::bench::median;

// The searched texts: one cell shows the word; a few hundred numbers show
// the digits.
constexpr const char* kWord = "Item 123456 of";
constexpr const char* kNumber = "47115";

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "query_bench: %s\n", message.c_str());
  std::exit(1);
}

// CPU seconds used so far by this process (all its threads) and by its
// waited-for children (the shell and the tool it ran).
double cpu_seconds() {
  timespec own{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return static_cast<double>(own.tv_sec) + static_cast<double>(own.tv_nsec) / 1e9 +
         seconds(children.ru_utime) + seconds(children.ru_stime);
}

// Median wall time of runs calls of work; cpu receives the median CPU time
// (this process and its children), which a machine busy with other work
// disturbs less.
double timed(int runs, const std::function<void()>& work, double* cpu = nullptr) {
  std::vector<double> times;
  std::vector<double> cpus;
  for (int i = 0; i < runs; ++i) {
    const double cpu_start = cpu_seconds();
    const auto start = Clock::now();
    work();
    times.push_back(lumacel::bench::seconds_since(start));
    cpus.push_back(cpu_seconds() - cpu_start);
  }
  if (cpu) *cpu = median(cpus);
  return median(times);
}

void run_shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) die("failed: " + command);
}

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string json_number(std::optional<double> value) {
  if (!value) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", *value);
  return buffer;
}

struct Shape {
  std::string name;
  std::string generator_flags;
};

struct Measures {
  uint64_t cells = 0;
  uint64_t word_hits = 0;
  uint64_t number_hits = 0;
  double find_word_s = 0;
  double find_number_s = 0;
  double stats_all_s = 0;
  double edge_s = 0;  // Ctrl+Down then Ctrl+Up over the whole first column
  double copy_all_s = 0;
  double copy_mb_s = 0;
  double grep_s = 0;
  double gnu_sort_s = 0;
  // CPU seconds of the same runs.
  double find_word_cpu_s = 0;
  double find_number_cpu_s = 0;
  double stats_all_cpu_s = 0;
  double copy_all_cpu_s = 0;
  double grep_cpu_s = 0;
  double gnu_sort_cpu_s = 0;
  // The view queries; their code fills these in.
  std::optional<double> sort_text_s;
  std::optional<double> sort_number_s;
  std::optional<double> quick_filter_s;
  std::optional<double> column_values_capped_s;
};

std::shared_ptr<Document> load(const std::string& path) {
  auto opened = lumacel::open_file(path);
  if (!opened) die("cannot open " + path + ": " + opened.error().detail);
  std::shared_ptr<Document> document = std::move(opened).value();
  if (!document->load_sheet(0)) die("cannot load sheet 0");
  if (document->shared_strings()) document->shared_strings()->pool().request_all();
  while (!document->sheet_state(0)->done.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (auto error = document->sheet_state(0)->error()) die("load failed: " + *error);
  if (document->shared_strings() && !document->shared_strings()->pool().wait_all()) {
    die("shared strings failed");
  }
  return document;
}

// ---- the view queries (sort, quick filter, column values): view_queries.cpp

std::optional<double> time_sort_text(Document& document, int runs) {
  return lumacel::bench::time_sort_text(document, runs);
}
std::optional<double> time_sort_number(Document& document, int runs) {
  return lumacel::bench::time_sort_number(document, runs);
}
std::optional<double> time_quick_filter(Document& document, int runs) {
  return lumacel::bench::time_quick_filter(document, runs);
}
std::optional<double> time_column_values_capped(Document& document, int runs) {
  return lumacel::bench::time_column_values_capped(document, runs);
}

// ---- the queries of this program ----------------------------------------

void measure_queries(Document& document, uint32_t rows, uint32_t cols, int runs, Measures& m) {
  m.cells = document.status(0, UINT64_MAX).cells;
  m.find_word_s = timed(
      runs, [&] { m.word_hits = lumacel::find(document, 0, kWord).hits.size(); },
      &m.find_word_cpu_s);
  m.find_number_s = timed(
      runs, [&] { m.number_hits = lumacel::find(document, 0, kNumber).hits.size(); },
      &m.find_number_cpu_s);
  const lumacel::Sel all{0, rows - 1, 0, cols - 1};
  m.stats_all_s = timed(
      runs,
      [&] {
        if (lumacel::stats(document, 0, all).count != m.cells) die("stats counted wrong");
      },
      &m.stats_all_cpu_s);
  m.edge_s = timed(runs, [&] {
    const lumacel::CellPosition down =
        lumacel::edge(document, 0, 1, 0, lumacel::EdgeDirection::Down);
    if (down.row != rows - 1) die("Ctrl+Down stopped at row " + std::to_string(down.row));
    if (lumacel::edge(document, 0, down.row, 0, lumacel::EdgeDirection::Up).row != 0) {
      die("Ctrl+Up did not reach the top");
    }
  });
  uint64_t text_bytes = 0;
  m.copy_all_s = timed(
      runs,
      [&] {
        auto copied = lumacel::copy(document, 0, all, {});
        if (!copied) die("copy failed: " + copied.error());
        text_bytes = copied->text.size();
      },
      &m.copy_all_cpu_s);
  m.copy_mb_s = static_cast<double>(text_bytes) / 1e6 / m.copy_all_s;
}

// Runs one query runs times, for a profiler to watch.
void profile_query(Document& document, const std::string& query, uint32_t rows, uint32_t cols,
                   int runs) {
  const lumacel::Sel all{0, rows - 1, 0, cols - 1};
  for (int i = 0; i < runs; ++i) {
    if (query == "find_word") {
      (void)lumacel::find(document, 0, kWord);
    } else if (query == "find_number") {
      (void)lumacel::find(document, 0, kNumber);
    } else if (query == "stats") {
      (void)lumacel::stats(document, 0, all);
    } else if (query == "copy") {
      (void)lumacel::copy(document, 0, all, {});
    } else if (query == "sort_text") {
      (void)lumacel::bench::time_sort_text(document, 1);
    } else {
      die("no query " + query + " to profile");
    }
  }
}

void measure_floors(const std::string& text_path, int runs, Measures& m) {
  run_shell("cat " + quoted(text_path) + " > /dev/null");  // into the page cache
  m.grep_s = timed(
      runs,
      [&] {
        run_shell("LC_ALL=C grep -F -c " + quoted(kWord) + " " + quoted(text_path) +
                  " > /dev/null");
      },
      &m.grep_cpu_s);
  m.gnu_sort_s = timed(
      runs,
      [&] {
        run_shell("LC_ALL=C sort -t \"$(printf '\\t')\" -k10,10 --parallel=2 -S 50% " +
                  quoted(text_path) + " > /dev/null");
      },
      &m.gnu_sort_cpu_s);
}

void print(const Shape& shape, uint32_t rows, uint32_t cols, const Measures& m) {
  std::printf(
      "{\"shape\":\"%s\",\"rows\":%u,\"cols\":%u,\"cells\":%llu,"
      "\"find_word_s\":%s,\"word_hits\":%llu,\"find_number_s\":%s,\"number_hits\":%llu,"
      "\"stats_all_s\":%s,\"edge_s\":%s,\"copy_all_s\":%s,\"copy_mb_s\":%s,"
      "\"sort_text_s\":%s,\"sort_number_s\":%s,\"quick_filter_s\":%s,"
      "\"column_values_capped_s\":%s,"
      "\"grep_s\":%s,\"gnu_sort_s\":%s,\"find_word_vs_grep\":%s,\"find_number_vs_grep\":%s,"
      "\"cpu_s\":{\"find_word\":%s,\"find_number\":%s,\"stats_all\":%s,\"copy_all\":%s,"
      "\"grep\":%s,\"gnu_sort\":%s}}\n",
      shape.name.c_str(), rows, cols, static_cast<unsigned long long>(m.cells),
      json_number(m.find_word_s).c_str(), static_cast<unsigned long long>(m.word_hits),
      json_number(m.find_number_s).c_str(), static_cast<unsigned long long>(m.number_hits),
      json_number(m.stats_all_s).c_str(), json_number(m.edge_s).c_str(),
      json_number(m.copy_all_s).c_str(),
      json_number(m.copy_mb_s).c_str(), json_number(m.sort_text_s).c_str(),
      json_number(m.sort_number_s).c_str(), json_number(m.quick_filter_s).c_str(),
      json_number(m.column_values_capped_s).c_str(), json_number(m.grep_s).c_str(),
      json_number(m.gnu_sort_s).c_str(), json_number(m.find_word_s / m.grep_s).c_str(),
      json_number(m.find_number_s / m.grep_s).c_str(), json_number(m.find_word_cpu_s).c_str(),
      json_number(m.find_number_cpu_s).c_str(), json_number(m.stats_all_cpu_s).c_str(),
      json_number(m.copy_all_cpu_s).c_str(), json_number(m.grep_cpu_s).c_str(),
      json_number(m.gnu_sort_cpu_s).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t rows = 1'000'000;
  uint32_t cols = 10;
  int runs = 5;
  std::string dir = "bench/out";
  std::optional<std::string> only;
  std::optional<std::string> profile;  // one query, run over and over, nothing printed
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--rows" && has_value) {
      rows = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--cols" && has_value) {
      cols = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--runs" && has_value) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--dir" && has_value) {
      dir = argv[++i];
    } else if (arg == "--shape" && has_value) {
      only = argv[++i];
    } else if (arg == "--profile" && has_value) {
      profile = argv[++i];
    } else {
      die("usage: query_bench [--rows N] [--cols N] [--runs N] [--dir DIR] "
          "[--shape inline|shared] [--profile find_word|find_number|stats|copy|sort_text]");
    }
  }
  if (rows == 0 || cols < 10) die("--rows must be positive and --cols at least 10");
  run_shell("mkdir -p " + quoted(dir));

  const Shape shapes[] = {{"inline", ""}, {"shared", "--shared-strings"}};
  for (const Shape& shape : shapes) {
    if (only && *only != shape.name) continue;
    const std::string stem =
        dir + "/query_" + shape.name + "_" + std::to_string(rows) + "x" + std::to_string(cols);
    const std::string book = stem + ".xlsx";
    const std::string text = stem + ".tsv";
    run_shell("[ -f " + quoted(book) + " ] || " + quoted(LUMACEL_GEN_WORKBOOK) + " " +
              quoted(book) + " " + std::to_string(rows) + " " + std::to_string(cols) + " " +
              shape.generator_flags);
    run_shell("[ -f " + quoted(text) + " ] || " + quoted(LUMACEL_CLI) + " cat " + quoted(book) +
              " > " + quoted(text));

    Measures m;
    if (profile) {
      std::shared_ptr<Document> document = load(book);
      profile_query(*document, *profile, rows, cols, runs);
      continue;
    }
    {
      std::shared_ptr<Document> document = load(book);
      measure_queries(*document, rows, cols, runs, m);
      m.sort_text_s = time_sort_text(*document, runs);
      m.sort_number_s = time_sort_number(*document, runs);
      m.quick_filter_s = time_quick_filter(*document, runs);
      m.column_values_capped_s = time_column_values_capped(*document, runs);
    }
    measure_floors(text, runs, m);
    print(shape, rows, cols, m);
  }
  return 0;
}
