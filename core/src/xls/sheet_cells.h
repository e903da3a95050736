// Reads one worksheet substream (from its BOF record to the matching EOF,
// stepping over embedded chart substreams) into a sparse range of values.
//
// Every cell keeps its XF index; numbers stay as saved (a date is a serial
// in the workbook's own date system), for the format table to render. A
// formula gives its saved result: a number, a bool, an error, nothing for an
// empty text, or the text of the STRING record that follows it. Cell records too short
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

// Errors: the sheet's offset lies outside the stream, or no BOF record
// stands there.
Result<CellRange, std::string> read_sheet_cells(std::span<const uint8_t> stream,
                                                const WorkbookGlobals& globals,
                                                const SheetMeta& sheet);

}  // namespace lumacel::xls
