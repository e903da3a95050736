/*
 * Links a workbook package to the readers of its binary parts: each function that takes a package
 * opens the part it needs, hands it to the matching reader and passes failures on. Reading the
 * workbook part appends to package.sheets, and reading a sheet looks its part up there by index,
 * so the workbook part comes first.
 */
#include "xlsb/package_parts.h"

#include <memory>
#include <utility>

#include "package/read_ahead_source.h"
#include "xlsb/shared_strings_bin.h"
#include "xlsb/sheet_bin.h"
#include "xlsb/styles_bin.h"
#include "xlsb/workbook_bin.h"

namespace lumacel {

// The binary workbook part: the same sheets, date system and active tab.
ReadResult<uint32_t> read_workbook_binary(WorkbookPackage& package) {
  const auto& rels = package.parts_by_id;
  auto source = open_part(package.archive, package.workbook_part);
  if (!source) return fail(std::move(source).error());
  auto workbook = read_workbook_bin(*source);
  if (!workbook) return fail(std::move(workbook).error());
  for (BinarySheet& sheet : workbook->sheets) {
    const auto part = rels.find(sheet.relationship_id);
    // One unresolved sheet fails the whole read, though sheets appended before it stay in the
    // package.
    if (part == rels.end()) return fail(ReadError::parse("no part for " + sheet.relationship_id));
    package.sheets.push_back({std::move(sheet.name), part->second, sheet.visibility, 0});
  }
  package.date1904 = workbook->date1904;
  return workbook->active_tab;
}


ReadResult<StyleTable> read_styles_binary(const WorkbookPackage& package) {
  // A package without a style part is valid and gives an empty table.
  if (!package.styles_part) return StyleTable{};
  auto source = open_part(package.archive, *package.styles_part);
  if (!source) return fail(std::move(source).error());
  return read_styles_bin(*source);
}

ReadResult<void> read_sheet_binary(const WorkbookPackage& package, uint32_t sheet_index,
                                   SheetWriter& writer, const std::atomic<bool>& cancelled,
                                   std::atomic<uint64_t>& bytes_done) {
  if (sheet_index >= package.sheets.size()) return fail(ReadError::parse("no such sheet"));
  auto source = open_part(package.archive, package.sheets[sheet_index].part, &bytes_done);
  if (!source) return fail(std::move(source).error());
  // Takes over the opened entry, so source must not be used after this.
  ReadAheadSource ahead(std::make_unique<EntrySource>(std::move(source).value()),
                        kLargePartBuffer, kReadAheadBuffers);
  return read_sheet_bin(ahead, writer, cancelled);
}

ReadResult<void> read_shared_strings_binary(EntrySource& source, SharedStringPool& pool) {
  StringBatch batch;
  auto result = read_shared_strings_bin(source, batch, pool);
  // Strings still waiting in the batch are added here, even when the read failed; the error is
  // returned afterwards.
  if (!batch.lengths.empty()) pool.append_batch(batch.bytes, batch.lengths);
  return result;
}

}  // namespace lumacel
