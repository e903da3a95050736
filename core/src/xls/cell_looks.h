// How each XF (cell format) of a legacy workbook asks its cells to look: its
// font (FONT records), its alignment, solid fill and borders, with indexed
// colours taken from the workbook's PALETTE where it has one. The same
// CellLook the package readers give, so the grid draws .xls cells alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "look/cell_look.h"
#include "look/color.h"
#include "look/font_look.h"

namespace lumacel::xls {

// A FONT record as the looks use it: the look, and its colour's palette
// index (0x7FFF automatic).
struct FontRecord {
  FontLook look;
  uint16_t color = 0x7FFF;
};

// The bytes of one XF record, kept as saved (shorter records padded with
// zeros): 20 in Excel 97 and later, 16 in Excel 95.
using XfBytes = std::array<uint8_t, 20>;

// A BIFF5 or BIFF8 FONT record (the two agree up to the font's name).
FontRecord read_font_record(std::span<const uint8_t> data);

XfBytes xf_bytes(std::span<const uint8_t> data);

// A PALETTE record: a count, then that many colours (red, green, blue, a
// spare byte) for the entries from 8 on; entries past the data or past 63
// are left as they are.
void read_palette(std::span<const uint8_t> data, IndexedPalette& palette);

// One look per XF, in XF order. Font indices skip 4, as the application
// numbers them: 0-3 are the first four FONT records, 5 on the fifth on. An
// index past the fonts leaves the font plain.
std::vector<CellLook> build_cell_looks(std::span<const FontRecord> fonts,
                                       std::span<const XfBytes> xfs, bool biff8,
                                       const IndexedPalette& palette);

}  // namespace lumacel::xls
