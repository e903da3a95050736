// Cells without a value that carry a style of their own (`<c r="B5" s="3"/>`,
// a blank binary cell record): the grid draws their fill and borders, and
// they belong to the sheet's extent as they do to the spreadsheet
// application's used range. They are not cells: find, statistics, copy,
// sort and edges never see them, so to every query they are empty.
//
// They are kept as runs: neighbouring columns of one row that share a style
// make one 12-byte run, in reading order (row, then column). A row formatted
// across its width costs one run however wide it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lumacel {

struct BlankRun {
  uint32_t row = 0;
  uint16_t first = 0;  // first column
  uint16_t last = 0;   // last column, inclusive
  uint16_t style = 0;
  friend bool operator==(const BlankRun&, const BlankRun&) = default;
};

static_assert(sizeof(BlankRun) == 12);

// Appends `run` to `runs`: it widens the last run when it continues it (the
// next column, the same row and style). A run that does not come after the
// last one in reading order is dropped, so the list stays sorted, as is a
// new run once `runs` holds `limit`. True when the run was kept.
inline bool append_blank_run(std::vector<BlankRun>& runs, const BlankRun& run, size_t limit) {
  if (run.first > run.last) return false;
  if (!runs.empty()) {
    BlankRun& back = runs.back();
    if (run.row < back.row || (run.row == back.row && run.first <= back.last)) return false;
    if (run.row == back.row && run.style == back.style && run.first == back.last + 1) {
      back.last = run.last;
      return true;
    }
  }
  if (runs.size() >= limit) return false;
  runs.push_back(run);
  return true;
}

// A row the file formats as a whole (`<row s="3" customFormat="1">`): its
// cells without a record of their own take the style.
struct RowStyle {
  uint32_t row = 0;
  uint16_t style = 0;
  friend bool operator==(const RowStyle&, const RowStyle&) = default;
};

// Columns the file formats as a whole (`<col min max style>`).
struct ColumnStyle {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t style = 0;
  friend bool operator==(const ColumnStyle&, const ColumnStyle&) = default;
};

class StyledBlanks {
 public:
  // Runs kept per sheet: a damaged or hostile part cannot make them grow
  // without bound (16 Mi runs are 192 MiB); later ones are not kept.
  static constexpr size_t RUN_LIMIT = size_t{1} << 24;
  static constexpr size_t ROW_STYLE_LIMIT = 1'048'576;
  static constexpr size_t COLUMN_STYLE_LIMIT = 16'384;

  void add(std::span<const BlankRun> runs) {
    for (const BlankRun& run : runs) {
      if (!append_blank_run(runs_, run, RUN_LIMIT)) continue;
      if (run.row + 1 > rows_) rows_ = run.row + 1;
      if (uint32_t{run.last} + 1 > cols_) cols_ = uint32_t{run.last} + 1;
    }
  }

  // Whole rows and columns of a style. They are drawn wherever a cell has
  // no record, but never widen the extent: the application draws a
  // formatted column to the sheet's last row without counting it as used.
  // Rows come in reading order (one out of order is dropped); a later
  // column style overrides an earlier one where they overlap.
  void add_row_styles(std::span<const RowStyle> rows) {
    for (const RowStyle& row : rows) {
      if (row_styles_.size() >= ROW_STYLE_LIMIT) return;
      if (!row_styles_.empty() && row.row <= row_styles_.back().row) continue;
      row_styles_.push_back(row);
    }
  }
  void add_column_styles(std::span<const ColumnStyle> cols) {
    for (const ColumnStyle& col : cols) {
      if (col.first > col.last || column_styles_.size() >= COLUMN_STYLE_LIMIT) continue;
      column_styles_.push_back(col);
    }
  }

  // The runs of one row, by column.
  std::span<const BlankRun> row(uint32_t row) const;

  // A cell without a record shows its formatted blank's style, else its
  // row's, else its column's.
  // The whole row's style, or nullopt.
  std::optional<uint16_t> row_style(uint32_t row) const;
  // The whole column's style, 0 for none.
  uint16_t column_style(uint32_t col) const;
  bool has_line_styles() const { return !row_styles_.empty() || !column_styles_.empty(); }

  // 1 + the last row and column holding a formatted blank (0 when none).
  uint32_t rows() const { return rows_; }
  uint32_t cols() const { return cols_; }
  size_t size() const { return runs_.size(); }
  std::span<const BlankRun> runs() const { return runs_; }

  // Gives back the spare room once the sheet is read.
  void shrink() {
    runs_.shrink_to_fit();
    row_styles_.shrink_to_fit();
    column_styles_.shrink_to_fit();
  }
  size_t memory_bytes() const {
    return runs_.capacity() * sizeof(BlankRun) + row_styles_.capacity() * sizeof(RowStyle) +
           column_styles_.capacity() * sizeof(ColumnStyle);
  }

 private:
  std::vector<BlankRun> runs_;
  std::vector<RowStyle> row_styles_;
  std::vector<ColumnStyle> column_styles_;
  uint32_t rows_ = 0;
  uint32_t cols_ = 0;
};

}  // namespace lumacel
