// What a legacy sheet says about its layout beside its cells: row heights
// and hidden rows (ROW), the default row height (DEFAULTROWHEIGHT), column
// widths and hidden columns (COLINFO), merged ranges (MERGEDCELLS) and
// whether its window shows gridlines (WINDOW2).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/merge_range.h"

namespace lumacel::xls {

struct RowFormat {
  uint32_t row = 0;
  uint16_t twips = 0;  // 0: the record gives no height
  bool hidden = false;
};

struct ColumnFormat {
  uint16_t first = 0, last = 0;  // inclusive
  uint16_t width = 0;            // in 1/256 of a character
  bool hidden = false;
};

struct SheetLayout {
  std::vector<RowFormat> rows;  // ascending by row
  std::vector<ColumnFormat> columns;
  std::vector<MergeRange> merges;
  std::optional<uint16_t> default_row_twips;
  bool gridlines = true;
};

}  // namespace lumacel::xls
