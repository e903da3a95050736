// Fixtures for the query tests.
//
// StoreBook: a document whose one sheet is filled cell by cell in code (the
// way the Excel reader fills its sheets), so a test states exactly which
// cells, styles, hidden rows and columns exist and whether the load is done.
// FileBook: a real workbook file (.xlsx, .xlsb or .xls bytes) opened and its
// first sheet loaded, shared strings included.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../doc/doc_fixture.h"
#include "doc/document.h"
#include "format/format_table.h"
#include "query/query_options.h"
#include "support/biff_writer.h"
#include "support/cfb_writer.h"
#include "support/temp_file.h"
#include "support/workbook_builder.h"
#include "support/xlsb_writer.h"

namespace lumacel::testing {

class StoreBook {
 public:
  // formats: one numFmt code per style index ("" for General).
  explicit StoreBook(std::vector<std::string> style_codes = {}) {
    std::vector<SheetEntry> sheets{SheetEntry{"Data", "", SheetVisibility::Visible, 0},
                                   SheetEntry{"Other", "", SheetVisibility::Visible, 0}};
    auto opened = open_excel_document("/nowhere/book.xlsx", FileIdentity{}, sheets, 0, false,
                                      std::make_shared<Reader>());
    EXPECT_TRUE(opened);
    document = std::move(opened).value();
    std::vector<uint32_t> ids;
    std::map<uint32_t, std::string> codes;
    for (size_t i = 0; i < style_codes.size(); ++i) {
      const auto id = static_cast<uint32_t>(style_codes[i].empty() ? 0 : 200 + i);
      ids.push_back(id);
      if (id != 0) codes[id] = style_codes[i];
    }
    document->install_formats(
        std::make_shared<FormatTable>(resolve_style_formats(ids, codes, "yyyy-mm-dd")));
    EXPECT_TRUE(document->load_sheet(0));
    state = document->sheet_state(0);
  }

  // Cells are kept until commit(), which stores them in row order.
  StoreBook& set(uint32_t row, uint32_t col, CellValue value, uint16_t style = 0) {
    cells_[{row, col}] = {value, style};
    return *this;
  }
  StoreBook& number(uint32_t row, uint32_t col, double value, uint16_t style = 0) {
    return set(row, col, CellValue::number(value), style);
  }
  StoreBook& text(uint32_t row, uint32_t col, const std::string& value) {
    const uint32_t index = state->write_store()->intern(value);
    return set(row, col, CellValue::pooled_string(index));
  }
  StoreBook& hide_row(uint32_t row) {
    state->write_store()->add_hidden_row(row);
    return *this;
  }
  StoreBook& hide_col(uint32_t col) {
    hidden_cols_.add(col, col, true, false, 0, MAX_SHEET_COLS - 1);
    state->write_store()->set_columns(hidden_cols_.build());
    return *this;
  }

  // Writes the cells set so far (each later commit must only add rows below).
  StoreBook& commit() {
    auto store = state->write_store();
    for (const auto& [at, cell] : cells_) {
      auto stored = store->append_cell(at.first, at.second, cell.second, cell.first);
      EXPECT_TRUE(stored) << stored.error();
    }
    cells_.clear();
    return *this;
  }
  // Commits and marks the load finished.
  StoreBook& finish() {
    commit();
    state->write_store()->finish();
    state->done.store(true);
    return *this;
  }

  // A view set directly, as set_view would store it.
  void view(std::vector<uint32_t> rows, bool partial = false) {
    document->store_view(0, std::make_shared<View>(View{std::move(rows), partial}));
  }

  std::shared_ptr<Document> document;
  std::shared_ptr<SheetState> state;

 private:
  // Loads nothing: the test fills the store itself.
  struct Reader : ExcelWorkbook {
    void load_sheet(uint64_t, std::shared_ptr<SheetState>) override {}
    void close_workbook() override {}
  };
  std::map<std::pair<uint32_t, uint32_t>, std::pair<CellValue, uint16_t>> cells_;
  ColumnLayoutBuilder hidden_cols_;
};

class FileBook {
 public:
  FileBook(const std::string& bytes, const std::string& suffix) : file_(bytes, suffix) {
    document = open_ok(file_.path());
    if (!document) return;
    EXPECT_TRUE(document->load_sheet(0));
    const SheetStatus status = wait_done(*document, 0);
    EXPECT_FALSE(status.error) << *status.error;
    if (document->shared_strings()) {
      EXPECT_TRUE(document->shared_strings()->pool().wait_all());
    }
  }

  std::shared_ptr<Document> document;

 private:
  TempFile file_;
};

inline QueryOptions with_workers(unsigned workers) {
  QueryOptions options;
  options.workers = workers;
  return options;
}
inline QueryOptions showing_hidden(bool show) {
  QueryOptions options;
  options.show_hidden = show;
  return options;
}

// The same cells as .xlsx, .xlsb and .xls bytes, each with its suffix:
// row 1 a shared text, a number, TRUE and #N/A; row 2 a date (built-in
// format 14) and a second shared text.
inline std::vector<std::pair<std::string, std::string>> same_cells_in_three_forms() {
  const std::string xlsx =
      WorkbookBuilder()
          .shared_strings({"Alpha beta", "gamma"})
          .styles({0, 14})
          .sheet("Data",
                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.5</v></c>"
                 "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45322</v></c>"
                 "<c r=\"B2\" t=\"s\"><v>1</v></c></row>")
          .build();
  using namespace xlsb;
  const std::string binary =
      XlsbBuilder()
          .shared_strings({"Alpha beta", "gamma"})
          .styles({0, 14})
          .sheet("Data", row(0) + cell(kSharedString, 0, 0, u32(0)) +
                             cell(kNumber, 1, 0, xlsb::f64(2.5)) + cell(kBool, 2, 0, u8(1)) +
                             cell(kError, 3, 0, u8(0x2A)) + row(1) +
                             cell(kNumber, 0, 1, xlsb::f64(45322)) +
                             cell(kSharedString, 1, 0, u32(1)))
          .build();
  const std::string sst = biff_record(0x00FC, le32(2) + le32(2) + unicode_string_8("Alpha beta") +
                                                  unicode_string_8("gamma"));
  const std::string legacy = xls_file(workbook_stream(
      sst + xf_record(0) + xf_record(14),
      {BiffSheet{"Data", label_sst_record(0, 0, 0, 0) + number_record(0, 1, 0, 2.5) +
                             bool_err_record(0, 2, 0, 1, false) +
                             bool_err_record(0, 3, 0, 0x2A, true) +
                             number_record(1, 0, 1, 45322) + label_sst_record(1, 1, 0, 1)}}));
  return {{xlsx, ".xlsx"}, {binary, ".xlsb"}, {legacy, ".xls"}};
}

// "A1"-style name of a column.
inline std::string column_letters(uint32_t col) {
  std::string name;
  for (uint64_t n = uint64_t{col} + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

}  // namespace lumacel::testing
