// How each cell format of an XML or binary workbook asks its cells to look:
// the fonts, solid fills and alignments of the style part, colours resolved
// against the workbook's theme. Read once per workbook, beside the number
// formats.
#pragma once

#include <string_view>
#include <vector>

#include "look/cell_look.h"
#include "look/color.h"
#include "package/package.h"
#include "package/read_error.h"
#include "xml/xml_tokenizer.h"

namespace lumacel {

// One look per cell format ("xf" of "cellXfs"), indexed like the style
// indices of the cells, with indexed colours taken from the part's own
// palette (<indexedColors>) where it gives one. Values the part gets wrong (a font number past the
// fonts, a colour that does not parse) leave that property plain rather than
// failing: looks are never worth losing a sheet over.
ReadResult<std::vector<CellLook>> read_cell_looks_xml(xml::Source& source,
                                                      const ThemePalette& theme);

// The theme's colour scheme from a theme part ("a:clrScheme"); entries the
// part does not give keep Office's defaults.
ReadResult<ThemePalette> read_theme_palette_xml(xml::Source& source);

// The theme palette of a package's workbook, XML in both forms of package:
// the theme part the workbook refers to, or Office's default theme.
ThemePalette read_workbook_theme(const WorkbookPackage& package);

// Both of the above for a package: the theme part the workbook refers to (or
// Office's default theme) and the style part (none: no looks).
ReadResult<std::vector<CellLook>> read_cell_looks(const WorkbookPackage& package);

}  // namespace lumacel
