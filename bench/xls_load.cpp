// Loads one sheet of a legacy .xls workbook fully into a sheet store and
// prints the time and the process's peak memory, and the time the workbook's
// cell looks take to build:
//   xls_load FILE [SHEET]
// With --dump, prints every cell of every sheet instead, one line each:
// sheet, row, column, kind (n number, a date as its saved serial too, s text,
// b bool, e error) and value, tab-separated; text newlines and tabs escaped.
//   xls_load --dump FILE
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "store/sheet_state.h"
#include "store/sheet_store.h"
#include "store/sheet_writer.h"
#include "xls/cell_values.h"
#include "xls/store_fill.h"
#include "xls/workbook.h"

namespace {

std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    char escaped = 0;
    switch (c) {
      case '\n': escaped = 'n'; break;
      case '\r': escaped = 'r'; break;
      case '\t': escaped = 't'; break;
      case '\\': escaped = '\\'; break;
      default: break;
    }
    if (escaped != 0) {
      out.push_back('\\');
      out.push_back(escaped);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

int dump(const char* path) {
  auto workbook = lumacel::xls::Workbook::open(path);
  if (!workbook) {
    std::printf("ERROR\t%s\n", workbook.error().text.c_str());
    return 0;
  }
  for (const auto& sheet : workbook->sheet_metadata()) {
    auto range = workbook->worksheet_range(sheet.name);
    if (!range) {
      std::printf("SHEETERROR\t%s\t%s\n", escape(sheet.name).c_str(), range.error().c_str());
      continue;
    }
    std::printf("SHEET\t%s\t%d\n", escape(sheet.name).c_str(),
                static_cast<int>(sheet.visibility));
    for (const auto& cell : range->cells()) {
      using lumacel::xls::ValueKind;
      std::string value;
      char kind = '?';
      char number[64];
      switch (cell.kind()) {
        case ValueKind::Number:
          kind = 'n';
          std::snprintf(number, sizeof number, "%.17g", cell.number());
          value = number;
          break;
        case ValueKind::String: kind = 's'; value = escape(range->text(cell)); break;
        case ValueKind::Bool: kind = 'b'; value.assign(1, cell.bool_value() ? '1' : '0'); break;
        case ValueKind::Error:
          kind = 'e';
          value = lumacel::xls::error_display_text(cell.error_code());
          break;
        case ValueKind::Empty: continue;
      }
      std::printf("%s\t%u\t%u\t%c\t%s\n", escape(sheet.name).c_str(), cell.row(), cell.col(),
                  kind, value.c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--dump") return dump(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: xls_load FILE [SHEET] | xls_load --dump FILE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  auto workbook = lumacel::xls::Workbook::open(argv[1]);
  if (!workbook) {
    std::fprintf(stderr, "open: %s\n", workbook.error().text.c_str());
    return 1;
  }
  const std::string sheet = argc >= 3 ? argv[2] : workbook->sheet_metadata().at(0).name;
  auto range = workbook->worksheet_range(sheet);
  if (!range) {
    std::fprintf(stderr, "range: %s\n", range.error().c_str());
    return 1;
  }
  const auto ranged = std::chrono::steady_clock::now();
  lumacel::SheetState state;
  lumacel::SheetWriter writer(state);
  const std::atomic<bool> cancelled{false};
  lumacel::xls::write_range(*range, writer, cancelled);
  writer.flush();
  if (writer.error()) {
    std::fprintf(stderr, "store: %s\n", writer.error()->c_str());
    return 1;
  }
  state.write_store()->finish();
  const auto access = state.read_store();
  const lumacel::SheetStore& store = *access;
  const auto end = std::chrono::steady_clock::now();
  // Built once per document, beside the first sheet's load; timed apart so
  // the total stays comparable with builds that had no looks.
  const size_t looks = workbook->cell_looks().size();
  const auto looked = std::chrono::steady_clock::now();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](auto a, auto b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  std::printf("rows %u cols %u cells %llu: open+range %.1f ms, store %.1f ms, total %.1f ms, "
              "peak RSS %.1f MiB; %zu looks in %.2f ms\n",
              store.rows(), store.cols(), static_cast<unsigned long long>(store.cells()),
              ms(start, ranged), ms(ranged, end), ms(start, end), usage.ru_maxrss / 1024.0, looks,
              ms(end, looked));
  return 0;
}
