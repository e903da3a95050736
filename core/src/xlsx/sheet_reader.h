// Streams one worksheet part into its sheet's store, on the sheet's loading
// thread: every cell becomes a CellValue pushed through the SheetWriter, with
// hidden rows, hidden columns and column widths, while bytes_done tracks how
// far through the part the reader has got.
#pragma once

#include <atomic>
#include <cstdint>

#include "store/sheet_writer.h"
#include "package/package.h"
#include "package/read_error.h"

namespace lumacel {

// Reads sheet sheet_index of package into writer. Returns ok at the end of the
// sheet data (or when the writer asks to stop: the caller then reports the
// writer's state), Cancelled when cancelled was seen at the end of a row, or
// the first error. The caller flushes and finishes the writer.
ReadResult<void> read_sheet_xml(const WorkbookPackage& package, uint32_t sheet_index,
                                SheetWriter& writer, const std::atomic<bool>& cancelled,
                                std::atomic<uint64_t>& bytes_done);

// How the cells of a read were taken: straight from the buffer (the plain
// path most cells and rows go) or through the element events.
struct SheetReadCounts {
  uint64_t plain_cells = 0;
  uint64_t event_cells = 0;
  uint64_t plain_rows = 0;  // rows begun straight from the buffer
};

// The same, reporting in counts how the cells were read.
ReadResult<void> read_sheet_xml(const WorkbookPackage& package, uint32_t sheet_index,
                                SheetWriter& writer, const std::atomic<bool>& cancelled,
                                std::atomic<uint64_t>& bytes_done, SheetReadCounts* counts);

}  // namespace lumacel
