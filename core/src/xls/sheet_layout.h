// What a legacy sheet says about its layout beside its cells: row heights,
// hidden rows and row formats (ROW), the default row height
// (DEFAULTROWHEIGHT), column widths, hidden columns and column formats
// (COLINFO), cells with a format and no value (BLANK, MULBLANK), merged
// ranges (MERGEDCELLS) and whether its window shows gridlines (WINDOW2).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/merge_range.h"
#include "store/styled_blanks.h"

namespace lumacel::xls {

struct RowFormat {
  uint32_t row = 0;
  uint16_t twips = 0;  // 0: the record gives no height
  bool hidden = false;
  uint16_t xf = 0;  // the XF of the row as a whole; 0: none
};

struct ColumnFormat {
  uint16_t first = 0, last = 0;  // inclusive
  uint16_t width = 0;            // in 1/256 of a character
  bool hidden = false;
  uint16_t xf = 0;
};

struct SheetLayout {
  std::vector<RowFormat> rows;  // ascending by row
  std::vector<BlankRun> blanks;  // in reading order, the style an XF index
  std::vector<ColumnFormat> columns;
  std::vector<MergeRange> merges;
  std::optional<uint16_t> default_row_twips;
  bool gridlines = true;
};

}  // namespace lumacel::xls
