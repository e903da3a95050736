// The row count a loading sheet is expected to end with, so the grid's
// scroll bar can be sized before the load is over.
#pragma once

#include <cstdint>

namespace lumacel {

struct RowProgress {
  uint32_t rows = 0;           // rows in the store now
  bool done = false;           // loading has ended
  uint32_t declared_rows = 0;  // the source's own row count; 0 when unknown
  uint64_t bytes_done = 0;     // how far the reader got in the source part
  uint64_t bytes_total = 0;    // size of the source part; 0 when unknown
  uint32_t rows_seen = 0;      // rows the reader has finished
};

// Once done, the rows there are. Before: the declared count (or the rows
// stored, when more), else the rows seen extrapolated over the part's size
// (never below the rows stored), else the rows stored.
uint32_t estimate_rows(const RowProgress& progress);

}  // namespace lumacel
