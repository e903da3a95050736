// The record types the binary readers act on; every other record is skipped
// by its size.
#pragma once

#include <cstdint>

namespace lumacel::xlsb::record_type {

// Workbook part.
inline constexpr uint16_t kWorkbookProperties = 153;
inline constexpr uint16_t kSheet = 156;
inline constexpr uint16_t kWorkbookView = 158;

// Style part.
inline constexpr uint16_t kFont = 43;
inline constexpr uint16_t kNumberFormat = 44;
inline constexpr uint16_t kFill = 45;
inline constexpr uint16_t kBorder = 46;
inline constexpr uint16_t kCellFormat = 47;
inline constexpr uint16_t kBeginCellFormats = 617;
inline constexpr uint16_t kEndCellFormats = 618;
inline constexpr uint16_t kIndexedColor = 475;
inline constexpr uint16_t kEndColorPalette = 474;

// Shared-string part.
inline constexpr uint16_t kStringItem = 19;

// Worksheet part.
inline constexpr uint16_t kRowHeader = 0;
inline constexpr uint16_t kBlankCell = 1;
inline constexpr uint16_t kRkCell = 2;
inline constexpr uint16_t kErrorCell = 3;
inline constexpr uint16_t kBoolCell = 4;
inline constexpr uint16_t kNumberCell = 5;
inline constexpr uint16_t kTextCell = 6;
inline constexpr uint16_t kSharedStringCell = 7;
inline constexpr uint16_t kFormulaText = 8;
inline constexpr uint16_t kFormulaNumber = 9;
inline constexpr uint16_t kFormulaBool = 10;
inline constexpr uint16_t kFormulaError = 11;
inline constexpr uint16_t kColumnInfo = 60;
inline constexpr uint16_t kRichTextCell = 62;
inline constexpr uint16_t kEndSheetData = 146;
inline constexpr uint16_t kSheetFormatInfo = 485;
inline constexpr uint16_t kBeginSheetView = 137;
inline constexpr uint16_t kMergeCell = 176;

}  // namespace lumacel::xlsb::record_type
