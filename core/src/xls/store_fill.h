// Puts a legacy sheet's range into a sheet store, the one way legacy cells
// reach the grid: every cell with its XF index as its style, the index the
// workbook's format table is built by, as for the package readers. Texts are
// interned in the store's own pool; an error whose text is one of the
// store's error codes becomes that code, any other error text (the
// data-pending "#DATA!") is stored as text.
//
// The cells go through the sheet's SheetWriter like every streamed reader's:
// batched, with progress, the cancel flag polled at each row's end and the
// cell limit applied, so the grid and status see the sheet fill.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "store/sheet_writer.h"
#include "xls/cell_range.h"

namespace lumacel::xls {

// How a fill ended: every cell pushed, cancelled, or stopped by the writer
// (its error or the cell limit; the caller reads which from the writer).
enum class FillEnd : uint8_t { Complete, Cancelled, Stopped };

// Pushes the range's cells in row-major order, ending each row with
// row_done. cancelled is checked at each row's end. The caller flushes the
// writer after a Complete or Stopped fill; pending cells of a cancelled one
// are dropped as for every reader.
FillEnd write_range(const CellRange& range, SheetWriter& writer,
                    const std::atomic<bool>& cancelled);

}  // namespace lumacel::xls
