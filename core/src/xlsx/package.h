// The workbook package: an .xlsx, .xlsm or .xlsb file opened far enough to
// know its sheets, date system, active sheet and where its styles and shared
// strings live. Opening reads the ZIP directory, the relationship parts and
// the workbook part only; no worksheet data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/file_handle.h"
#include "xlsx/part_index.h"
#include "xlsx/read_error.h"
#include "zip/zip_archive.h"

namespace lumacel {

enum class SheetVisibility : uint8_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

struct SheetEntry {
  std::string name;
  std::string part;  // stored entry name, or the resolved target when not stored
  SheetVisibility visibility = SheetVisibility::Visible;
  uint64_t part_size = 0;  // uncompressed size; 0 when the part cannot be opened
};

struct WorkbookPackage {
  std::string path;
  FileIdentity identity;
  zip::Archive archive;
  PartIndex parts;
  std::string workbook_part;
  bool binary = false;  // the .xlsb form
  std::vector<SheetEntry> sheets;
  uint32_t active_sheet = 0;
  bool date1904 = false;
  std::optional<std::string> styles_part;
  std::optional<std::string> shared_strings_part;
};

// Opens the file read-only (other programs may keep writing or deleting it)
// and reads the package's workbook structure.
ReadResult<WorkbookPackage> open_package(const std::string& path);

// Opens the file and its ZIP directory only, checking that the file is still
// the one described by expected (a difference is FileChanged). Used by the
// threads that re-read a package they did not open.
ReadResult<zip::Archive> reopen_archive(const std::string& path, const FileIdentity& expected);

}  // namespace lumacel
