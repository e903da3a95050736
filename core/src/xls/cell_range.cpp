/*
 * Puts a sheet's cells in order, finds their bounding box and looks up the text of string cells.
 * The constructor takes over the containers it is given, orders the cells, then reads the bounds,
 * which rely on that order. Text comes from the range's own strings or the shared ones, as the
 * cell's flag says.
 */
#include "xls/cell_range.h"

#include <algorithm>
#include <cstddef>

namespace lumacel::xls {
namespace {

bool before(const RangeCell& a, const RangeCell& b) {
  return a.row() != b.row() ? a.row() < b.row() : a.col() < b.col();
}
bool same_place(const RangeCell& a, const RangeCell& b) {
  return a.row() == b.row() && a.col() == b.col();
}

// Row-major order with one cell per place: files mostly keep that order
// already, but nothing forces a writer to, and a place written twice keeps
// its last value as the application does.
void order_cells(std::vector<RangeCell>& cells) {
  if (!std::is_sorted(cells.begin(), cells.end(),
                      [](const RangeCell& a, const RangeCell& b) { return before(a, b); })) {
    // Stability matters: cells of one place stay in input order, so the pass below meets the last
    // written one last.
    std::stable_sort(cells.begin(), cells.end(), before);
  }
  // Compacts in place: for places A, A, B the second A overwrites slot 0, B goes to slot 1, and
  // two cells remain.
  size_t kept = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (kept > 0 && same_place(cells[kept - 1], cells[i])) {
      cells[kept - 1] = cells[i];
    } else {
      cells[kept++] = cells[i];
    }
  }
  cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(kept), cells.end());
}

}  // namespace

CellRange::CellRange(std::shared_ptr<const std::vector<std::string>> shared_strings,
                     std::vector<std::string> own_strings, std::vector<RangeCell> cells)
    : shared_strings_(std::move(shared_strings)),
      own_strings_(std::move(own_strings)),
      cells_(std::move(cells)) {
  order_cells(cells_);
  if (cells_.empty()) return;
  first_row_ = cells_.front().row();
  last_row_ = cells_.back().row();
  first_col_ = cells_.front().col();
  last_col_ = first_col_;
  // Row order says nothing about the outer columns: cells (0, 5) and (1, 2) span columns 2 to 5.
  for (const RangeCell& cell : cells_) {
    first_col_ = std::min<uint32_t>(first_col_, cell.col());
    last_col_ = std::max<uint32_t>(last_col_, cell.col());
  }
}

std::string_view CellRange::text(const RangeCell& cell) const {
  const uint32_t index = cell.string_index();
  if (cell.own_string()) {
    return index < own_strings_.size() ? std::string_view(own_strings_[index]) : "";
  }
  if (!shared_strings_ || index >= shared_strings_->size()) return "";
  return (*shared_strings_)[index];
}

}  // namespace lumacel::xls
