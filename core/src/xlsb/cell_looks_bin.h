// How each cell format of a binary workbook asks its cells to look: the
// fonts, solid fills, borders and alignments of the binary style part, with
// colours resolved against the workbook's theme. The binary twin of
// read_cell_looks_xml.
#pragma once

#include <vector>

#include "look/cell_look.h"
#include "look/color.h"
#include "package/package.h"
#include "package/read_error.h"
#include "xml/xml_tokenizer.h"

namespace lumacel {

// One look per cell format (the formats between the cell-format begin and
// end records), indexed like the cells' style indices, with indexed colours
// taken from the part's own palette records where it has them. Values the part gets
// wrong leave that property plain; a record cut short ends the read with
// the looks so far.
ReadResult<std::vector<CellLook>> read_cell_looks_bin(xml::Source& source,
                                                      const ThemePalette& theme);

// The same from a package's style part (none: no looks).
ReadResult<std::vector<CellLook>> read_cell_looks_binary(const WorkbookPackage& package,
                                                         const ThemePalette& theme);

}  // namespace lumacel
