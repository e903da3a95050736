/*
 * Prints one tab-separated line per sheet, holding its index, name and visibility, gathered in one
 * string and written to stdout in a single call.
 */
#include <cstdio>
#include <string>

#include "commands.h"

namespace lumacel::cli {

int run_sheets(const Document& document) {
  std::string out;
  for (const SheetInfo& sheet : document.sheet_list()) {
    out += std::to_string(sheet.index);
    out += '\t';
    out += sheet.name;
    out += '\t';
    out += sheet.hidden ? "hidden" : "visible";
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

}  // namespace lumacel::cli
