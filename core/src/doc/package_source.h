// The sheets of a ZIP package. The package's two forms, XML and binary, each
// bring their own readers of the workbook, style, worksheet and shared-string
// parts (a PackageForm); opening picks the form once, by the workbook part,
// and the document's source then reads every part through that form.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/sheet_source.h"
#include "io/file_handle.h"
#include "look/cell_look.h"
#include "package/package.h"
#include "package/shared_strings_loader.h"
#include "package/style_table.h"
#include "store/sheet_writer.h"

namespace lumacel {

struct PackageForm {
  // Lists the sheets, sets date1904 and answers the active tab.
  ReadResult<uint32_t> (*read_workbook)(WorkbookPackage& package);
  ReadResult<StyleTable> (*read_styles)(const WorkbookPackage& package);
  ReadResult<void> (*read_sheet)(const WorkbookPackage& package, uint32_t sheet_index,
                                 SheetWriter& writer, const std::atomic<bool>& cancelled,
                                 std::atomic<uint64_t>& bytes_done);
  StringPartReader read_strings;
};

const PackageForm& xml_package_form();
const PackageForm& binary_package_form();
// The form of a package whose layout is read.
const PackageForm& form_of(const WorkbookPackage& package);

// Opens a package through the caller's handle (identity taken from it):
// layout, workbook part in the package's form, sheet sizes.
ReadResult<WorkbookPackage> open_package(std::shared_ptr<const FileHandle> file,
                                         const FileIdentity& identity, std::string path);
// The same from a path (opens its own handle).
ReadResult<WorkbookPackage> open_package(const std::string& path);

// One part read through the package's own form.
ReadResult<StyleTable> read_styles(const WorkbookPackage& package);
// The cell looks of the package's cell formats (see xlsx/cell_looks.h).
ReadResult<std::vector<CellLook>> read_looks(const WorkbookPackage& package);
ReadResult<void> read_sheet(const WorkbookPackage& package, uint32_t sheet_index,
                            SheetWriter& writer, const std::atomic<bool>& cancelled,
                            std::atomic<uint64_t>& bytes_done);
std::shared_ptr<SharedStrings> start_shared_strings(const WorkbookPackage& package);

// Streams sheet sheet_index of package (its archive open) into state, as a
// load does once the file is reopened and the format table built: the
// load's result, for end_load.
ReadResult<void> stream_sheet(const WorkbookPackage& package, uint32_t sheet_index,
                              SheetState& state);

// A workbook file on disk as it was opened.
struct WorkbookFile {
  std::string path;
  FileIdentity identity;
};

// The document's source over an opened package: starts the shared-string
// loader at once; each load reopens the file (FileChanged when it is no
// longer the file opened), builds the format table once and streams the
// sheet through a SheetWriter. A package decrypted into memory names the
// encrypted file it came from in decrypted_from: loads then also fail with
// FileChanged once that file changed.
std::unique_ptr<SheetSource> make_package_source(
    WorkbookPackage package, std::optional<WorkbookFile> decrypted_from = std::nullopt);

}  // namespace lumacel
