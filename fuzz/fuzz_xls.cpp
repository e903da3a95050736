// Opens the input as a legacy workbook held in memory, builds its cell looks
// and reads the cells and layout of every sheet it lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xls/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  if (size > 0) bytes.assign(data, data + size);
  auto workbook = lumacel::xls::Workbook::open_bytes(std::move(bytes));
  if (!workbook) return 0;
  size_t styled = 0;
  for (const auto& look : workbook->cell_looks()) styled += look.plain() ? 0 : 1;
  (void)styled;
  for (const auto& sheet : workbook->sheet_metadata()) {
    auto range = workbook->worksheet_range(sheet.name);
    if (!range) continue;
    size_t text_bytes = 0;
    for (const auto& cell : range->cells()) {
      if (cell.kind() == lumacel::xls::ValueKind::String) text_bytes += range->text(cell).size();
    }
    const auto& layout = range->layout();
    text_bytes += layout.rows.size() + layout.columns.size() + layout.merges.size();
    (void)text_bytes;
  }
  return 0;
}
