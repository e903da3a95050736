// A row whose height differs from its sheet's default, in twips (1/20 point),
// the unit the binary formats store and fine enough for the XML's decimals.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace lumacel {

struct RowHeight {
  uint32_t row = 0;
  uint16_t twips = 0;
  friend bool operator==(const RowHeight&, const RowHeight&) = default;
};

// The largest row height the spreadsheet application allows: 409.5 points.
inline constexpr uint16_t MAX_ROW_TWIPS = 8190;

// Points to twips; nothing for a height that is not a finite positive number.
// Heights above the application's limit are held to it.
inline std::optional<uint16_t> row_twips(double points) {
  if (!std::isfinite(points) || points <= 0) return std::nullopt;
  const double twips = std::round(points * 20.0);
  if (twips < 1) return std::nullopt;
  return static_cast<uint16_t>(twips > MAX_ROW_TWIPS ? MAX_ROW_TWIPS : twips);
}

}  // namespace lumacel
