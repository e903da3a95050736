// Rows of cells as tab-separated text, the form copied cells take: a TAB
// between cells, CR LF after every row (the last one too), and a field that
// holds a double quote, TAB, LF or CR written in double quotes with its
// quotes doubled. Cells show their rendered text, or with raw set, numbers
// their plain decimal value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/cell_renderer.h"
#include "store/row_cursor.h"
#include "store/sheet_store.h"
#include "store/string_pool.h"

namespace lumacel {

struct TsvOptions {
  bool raw = false;               // numbers as their raw value, not their formatted text
  bool skip_hidden_cols = false;  // leave the sheet's hidden columns out entirely
};

// Appends text as one field, quoted when it must be.
void append_tsv_field(std::string& out, std::string_view text);

// Appends the shortest decimal text that reads back as value, never in
// exponent notation, without a decimal point for whole numbers; "-0" for
// negative zero. NaN and infinities, which no spreadsheet stores, give
// "#NUM!" as their rendered form does.
void append_raw_number(std::string& out, double value);

// Appends row `row` of store, columns c0 to last_col inclusive, and its CR LF.
// Answers the number of cells written (empty ones count; skipped hidden
// columns do not). The store's read lock must be held; renderer is taken
// under it (see cell_renderer.h).
uint64_t append_tsv_row(std::string& out, const SheetStore& store, const CellRenderer& renderer,
                        uint32_t row, uint32_t c0, uint32_t last_col, const TsvOptions& options);

// Where shared-string cells may take their text from instead of the
// renderer (which copies each one out of the pool under its lock): the text
// of an index, or nothing to render the cell as usual.
using SharedTextLookup = std::function<std::optional<std::string_view>(uint32_t index)>;

// The same, with shared strings looked up through shared when it is set.
uint64_t append_tsv_row(std::string& out, const SheetStore& store, const CellRenderer& renderer,
                        uint32_t row, uint32_t c0, uint32_t last_col, const TsvOptions& options,
                        const SharedTextLookup& shared);

// Writes many rows of one column range as append_tsv_row does, reading each
// column through a cursor that keeps its place from row to row instead of
// searching the store for every cell: rows in ascending order (the common
// case) cost a step per cell; rows in any other order still read correctly.
// The store's read lock must be held, and store and renderer kept, for the
// writer's whole life.
class TsvRowWriter {
 public:
  TsvRowWriter(const SheetStore& store, const CellRenderer& renderer, uint32_t c0,
               uint32_t last_col, const TsvOptions& options, const SharedTextLookup& shared);

  // Appends row and its CR LF; answers the cells written.
  uint64_t append(std::string& out, uint32_t row);

  // Appends the rows, in the order given, each with its CR LF; answers the
  // cells written. With row_ends, the position in out of each row's CR LF
  // is added to it. Cheaper per row than append.
  uint64_t append_rows(std::string& out, std::span<const uint32_t> rows,
                       std::vector<uint32_t>* row_ends = nullptr);

 private:
  // What a column's cells of one style need, looked up again only when the
  // style changes: a column's cells mostly share one.
  struct ColumnStyle {
    static constexpr uint32_t kUnknown = UINT32_MAX;
    uint32_t style = kUnknown;
    const FormatTableEntry* entry = nullptr;  // null: numbers in General form
    bool text_as_is = true;                   // no text section: texts unchanged
    bool plan_quotes = false;                 // the plan's texts may need quotes
  };

  class Sink;
  const ColumnStyle& style_of(size_t k, uint16_t style);
  void append_row(Sink& out, uint32_t row);
  void append_cell(Sink& out, const StoredCell& cell, const ColumnStyle& style,
                   StringPool::TextCursor& texts);
  void append_number(Sink& out, const StoredCell& cell, const ColumnStyle& style);

  const SheetStore& store_;
  const CellRenderer& renderer_;
  const TsvOptions options_;
  const SharedTextLookup shared_;
  const FormatTable* const formats_;
  RowCursor cursor_;
  std::vector<ColumnStyle> styles_;  // one per written column
  // One per written column: a column of distinct texts reads them in order.
  std::vector<StringPool::TextCursor> text_cursors_;
  std::string scratch_;              // a field rendered the general way
};

// Rows written before the sheet's last column was known: rows holds whole
// rows as append_tsv_row wrote them, row_ends the position of each row's
// CR LF. Appends them to out with extra_cols more empty cells at the end of
// each row, as if written with that many more columns.
void append_widened_rows(std::string& out, std::string_view rows,
                         const std::vector<uint32_t>& row_ends, uint32_t extra_cols);

}  // namespace lumacel
