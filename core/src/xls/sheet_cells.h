// Reads one worksheet substream (from its BOF record to the matching EOF,
// stepping over embedded chart substreams) into a sparse range of values.
//
// Numbers in a date format become DateTime values, shifted into the 1900
// date system when the workbook counts days from 1904. A formula gives its
// saved result: a number, a bool, an error, nothing for an empty text, or
// the text of the STRING record that follows it. Cell records too short
// for their layout are stepped over; a stream cut short ends the sheet with
// the cells read before the cut.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/result.h"
#include "xls/cell_range.h"
#include "xls/workbook_globals.h"

namespace lumacel::xls {

// Days from 1899-12-31 (1900 system, with its phantom 1900-02-29) to
// 1904-01-01 (day 0 of the 1904 system).
inline constexpr double kDays1904To1900 = 1462.0;

// Errors: the sheet's offset lies outside the stream, or no BOF record
// stands there.
Result<CellRange, std::string> read_sheet_cells(std::span<const uint8_t> stream,
                                                const WorkbookGlobals& globals,
                                                const SheetMeta& sheet);

}  // namespace lumacel::xls
