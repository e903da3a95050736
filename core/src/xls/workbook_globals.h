// The workbook globals substream: the first substream of a BIFF5/BIFF8
// workbook stream, from its BOF record to its EOF record. It names the
// sheets and where their substreams start, and holds what every sheet
// shares: the shared-string table, the cell styles (XF) with their number
// formats, the date system and the code page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "look/color.h"
#include "util/result.h"
#include "xls/cell_looks.h"
#include "xls/text_decoding.h"

namespace lumacel::xls {

// Excel 2.x, 3.0, 4.0 (a bare worksheet stream), Excel 95, Excel 97 and later.
enum class BiffVersion : uint8_t { Biff2, Biff3, Biff4, Biff5, Biff8 };

enum class SheetVisibility : uint8_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

enum class SheetType : uint8_t { Worksheet, MacroSheet, Chart, VbModule, Other };

struct SheetMeta {
  std::string name;  // UTF-8
  SheetVisibility visibility = SheetVisibility::Visible;
  SheetType type = SheetType::Worksheet;
  uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
};

struct WorkbookGlobals {
  BiffVersion version = BiffVersion::Biff8;
  uint16_t code_page = 1252;
  bool date1904 = false;
  bool encrypted = false;  // FILEPASS: the rest of the stream is encrypted
  std::vector<SheetMeta> sheets;
  std::shared_ptr<const std::vector<std::string>> shared_strings;
  // Per XF index (a cell's style), the number format id it names.
  std::vector<uint32_t> xf_formats;
  // The codes the workbook's FORMAT records define, by format id (UTF-8).
  std::map<uint32_t, std::string> format_codes;
  // What the cell looks are built from (BIFF5 and BIFF8): the FONT records
  // in order, each XF's bytes, and the palette as PALETTE leaves it.
  std::vector<FontRecord> fonts;
  std::vector<XfBytes> xfs;
  IndexedPalette palette = default_indexed_palette();
  // A BIFF2 stream without XF records: each cell names its format in its
  // own attributes, and that number stands for its XF.
  bool biff2_cell_formats = false;
};

// Reads the globals substream at the start of stream. book_stream tells that
// the stream was named "Book" (Excel 95), which decides the version when the
// BOF record leaves it open. Errors: not a BIFF5/BIFF8 stream, a
// damaged BOF record. An encrypted workbook is returned with encrypted set
// and nothing else read, unless decrypted says its stream was decrypted
// already (the FILEPASS record stays in it and is then stepped over).
Result<WorkbookGlobals, std::string> read_globals(std::span<const uint8_t> stream,
                                                  bool book_stream, bool decrypted = false);

// Reads the shared-string table: a SST record's data and its CONTINUE
// records. Strings the data ends before are left out; the count the record
// declares is never trusted for allocation.
std::vector<std::string> read_shared_strings(std::vector<std::span<const uint8_t>> pieces);


}  // namespace lumacel::xls
