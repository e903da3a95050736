// The stable sort of a view's rows by one column. Each row's cell in that
// column gives a key of one of five classes, ordered Number < Text < Bool <
// Error, with Blank (no cell, or a formula without a saved result) always
// last whichever the direction. Numbers compare by IEEE-754 total order,
// texts (shared and sheet strings, as shown) lower-cased byte by byte, false
// before true, errors by code. Descending reverses all of that except where
// Blank goes; rows with equal keys keep their order.
//
// Keys are made once per row as integers: texts become their rank among the
// distinct lower-cased texts of the column, so the rows themselves are
// placed by radix and counting sorts, never by comparing strings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "store/sheet_store.h"

namespace lumacel {

class SharedTextReader;

// Sorts rows (source rows in ascending order) by their cells in column col.
// shared reads the workbook's shared strings; null when it has none (their
// cells then sort as the text they show, "#STRING?"). The store's read lock
// must be held. The texts are read on up to workers threads. Answers false,
// leaving rows in some order, when cancelled() said stop between two steps.
bool sort_view_rows(std::span<uint32_t> rows, const SheetStore& store, SharedTextReader* shared,
                    uint32_t col, bool descending, unsigned workers,
                    const std::function<bool()>& cancelled);

}  // namespace lumacel
