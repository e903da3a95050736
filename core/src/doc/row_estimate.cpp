#include "doc/row_estimate.h"

#include <algorithm>

namespace lumacel {

uint32_t estimate_rows(const RowProgress& p) {
  if (p.declared_rows != 0) return p.done ? p.rows : std::max(p.declared_rows, p.rows);
  if (p.done || p.bytes_done == 0 || p.bytes_total == 0) return p.rows;
  const double fraction =
      std::min(static_cast<double>(p.bytes_done) / static_cast<double>(p.bytes_total), 1.0);
  const double expected = std::clamp(static_cast<double>(p.rows_seen) / fraction, 0.0,
                                     4'294'967'295.0);
  return std::max(static_cast<uint32_t>(expected), p.rows);
}

}  // namespace lumacel
