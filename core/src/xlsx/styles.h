// The workbook's style table, as far as showing values needs it: which number
// format each cell format uses, and the format codes the workbook defines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "xlsx/package.h"
#include "xlsx/read_error.h"

namespace lumacel {

struct StyleTable {
  // Element i is the numFmtId of cell format i; a cell's style index indexes it.
  std::vector<uint32_t> xf_formats;
  // Format codes the workbook defines itself, by numFmtId.
  std::map<uint32_t, std::string> custom_formats;
};

// Reads the cell formats and custom number formats; stops at the end of the
// cell formats. A package without a style part gives an empty table.
ReadResult<StyleTable> read_styles(const WorkbookPackage& package);

}  // namespace lumacel
