// Record numbers of the BIFF workbook and worksheet streams that the reader
// acts on.
// Every other record is stepped over by its length.
#pragma once

#include <cstdint>

namespace lumacel::xls::record {

inline constexpr uint16_t kBof = 0x0809;
inline constexpr uint16_t kBofBiff2 = 0x0009;
inline constexpr uint16_t kBofBiff3 = 0x0209;
inline constexpr uint16_t kBofBiff4 = 0x0409;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kContinue = 0x003C;

// Workbook globals.
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kCodePage = 0x0042;
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kFilePass = 0x002F;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kFormat = 0x041E;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kPalette = 0x0092;

// Worksheet cells.
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kMulRk = 0x00BD;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kRString = 0x00D6;
inline constexpr uint16_t kBoolErr = 0x0205;
inline constexpr uint16_t kFormula = 0x0006;
inline constexpr uint16_t kString = 0x0207;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kMulBlank = 0x00BE;

// Worksheet layout (Excel 3.0 and later).
inline constexpr uint16_t kRow = 0x0208;
inline constexpr uint16_t kDefaultRowHeight = 0x0225;
inline constexpr uint16_t kColInfo = 0x007D;
inline constexpr uint16_t kMergedCells = 0x00E5;
inline constexpr uint16_t kWindow2 = 0x023E;

// Excel 2.x to 4.0 worksheet streams (BIFF2 to BIFF4): one worksheet per
// file, its formats and XFs before its cells. BIFF3 and BIFF4 cells use the
// BIFF5 numbers, except their formulas.
inline constexpr uint16_t kBlank2 = 0x0001;
inline constexpr uint16_t kInteger2 = 0x0002;
inline constexpr uint16_t kNumber2 = 0x0003;
inline constexpr uint16_t kLabel2 = 0x0004;
inline constexpr uint16_t kBoolErr2 = 0x0005;
inline constexpr uint16_t kString2 = 0x0007;
inline constexpr uint16_t kIxfe2 = 0x0044;  // the XF of the next cell when its own says 63
inline constexpr uint16_t kFormat2 = 0x001E;  // BIFF2, BIFF3; BIFF4 uses kFormat
inline constexpr uint16_t kXf2 = 0x0043;
inline constexpr uint16_t kXf3 = 0x0243;
inline constexpr uint16_t kXf4 = 0x0443;
inline constexpr uint16_t kFormula3 = 0x0206;
inline constexpr uint16_t kFormula4 = 0x0406;

// BOF substream types.
inline constexpr uint16_t kSubstreamGlobals = 0x0005;
inline constexpr uint16_t kSubstreamWorksheet = 0x0010;
inline constexpr uint16_t kSubstreamChart = 0x0020;
inline constexpr uint16_t kSubstreamMacroSheet = 0x0040;
inline constexpr uint16_t kSubstreamWorkspace = 0x0100;  // a BIFF4 workbook of several sheets

// Any BOF record, of whichever version.
inline constexpr bool is_bof(uint16_t id) {
  return id == kBof || id == kBofBiff2 || id == kBofBiff3 || id == kBofBiff4;
}

// BOF versions.
inline constexpr uint16_t kVersionBiff5 = 0x0500;
inline constexpr uint16_t kVersionBiff8 = 0x0600;

}  // namespace lumacel::xls::record
