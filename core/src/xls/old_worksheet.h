// Excel 2.x to 4.0 files (BIFF2 to BIFF4): no compound file, only one
// worksheet stream, whose first records hold what a later workbook keeps in
// its globals (code page, date system, number formats, XFs) and whose cells
// follow them. Its FORMAT records are numbered by their position, not by an
// id of their own; its XFs name formats by that number.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/result.h"
#include "xls/workbook_globals.h"

namespace lumacel::xls {

// Whether a file starts with the BOF record of a BIFF2, BIFF3 or BIFF4
// stream (its record number, a plausible length and a sheet type Excel
// wrote).
bool is_old_worksheet_stream(std::span<const uint8_t> head);

// Reads the records before the cells: the version from the BOF record, the
// code page, the date system, the formats and the XFs. The stream is one
// sheet at offset 0. Errors: not such a stream, a workbook of several
// sheets (BIFF4W), an encrypted stream.
Result<WorkbookGlobals, std::string> read_old_worksheet_globals(std::span<const uint8_t> stream);

}  // namespace lumacel::xls
