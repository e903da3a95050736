// Shared helpers of the legacy-workbook tests: open a stream built in
// memory, and describe a range's cells as short texts that read well in
// test failures.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/biff_writer.h"
#include "xls/cell_values.h"
#include "xls/workbook.h"

namespace lumacel::testing {

inline xls::Workbook open_stream(const std::string& stream,
                                 const std::string& name = "Workbook") {
  const std::string file = xls_file(stream, name);
  auto workbook = xls::Workbook::open_bytes(std::vector<uint8_t>(file.begin(), file.end()));
  if (!workbook) {
    ADD_FAILURE() << "open failed: " << workbook.error().text;
    std::abort();
  }
  return std::move(*workbook);
}

// "row,col kind value": "0,1 n 42", "2,0 s text", "0,0 b 1", "3,3 e #N/A".
inline std::string describe(const xls::CellRange& range, const xls::RangeCell& cell) {
  std::string out = std::to_string(cell.row()) + "," + std::to_string(cell.col()) + " ";
  char number[64];
  switch (cell.kind()) {
    case xls::ValueKind::Number:
      std::snprintf(number, sizeof number, "%.17g", cell.number());
      return out + "n " + number;
    case xls::ValueKind::String: return out + "s " + std::string(range.text(cell));
    case xls::ValueKind::Bool: return out + "b " + (cell.bool_value() ? "1" : "0");
    case xls::ValueKind::Error:
      return out + "e " + std::string(xls::error_display_text(cell.error_code()));
    case xls::ValueKind::Empty: return out + "empty";
  }
  return out;
}

inline std::vector<std::string> describe(const xls::CellRange& range) {
  std::vector<std::string> out;
  for (const auto& cell : range.cells()) out.push_back(describe(range, cell));
  return out;
}

// The same with each cell's XF index: "1,1 n 45322 xf 3".
inline std::vector<std::string> describe_with_xf(const xls::CellRange& range) {
  std::vector<std::string> out;
  for (const auto& cell : range.cells()) {
    out.push_back(describe(range, cell) + " xf " + std::to_string(cell.xf()));
  }
  return out;
}

// The cells of the sheet named "S" of a one-sheet workbook.
inline std::vector<std::string> sheet_cells(const std::string& cells,
                                            const std::string& globals = "") {
  const auto workbook = open_stream(workbook_stream(globals, {BiffSheet{"S", cells}}));
  auto range = workbook.worksheet_range("S");
  if (!range) {
    ADD_FAILURE() << range.error();
    return {};
  }
  return describe(*range);
}

}  // namespace lumacel::testing
