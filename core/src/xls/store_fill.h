// Puts a legacy sheet's range into a sheet store, the one way legacy cells
// reach the grid: every cell in the General style (0) except dates, which
// keep their serial number in the date style (1). Texts are interned in the
// store's own pool; an error whose text is one of the store's error codes
// becomes that code, any other error text (the data-pending "#DATA!") is
// stored as text.
//
// The caller holds the store's write lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "store/sheet_store.h"
#include "util/result.h"
#include "xls/cell_range.h"

namespace lumacel::xls {

inline constexpr uint16_t kGeneralStyle = 0;
inline constexpr uint16_t kDateStyle = 1;

// Appends the range's cells in row-major order. After each append,
// rows_seen is raised to the store's row count when it is lower. Stops at
// the first append failure and returns it; the cells before it stay.
Result<void, std::string> append_range(const CellRange& range, SheetStore& store,
                                       std::atomic<uint32_t>& rows_seen);

}  // namespace lumacel::xls
