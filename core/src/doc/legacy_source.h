// The sheets of a legacy .xls workbook: the workbook opened by the legacy
// reader, kept for as long as the document lives. A load builds its sheet's
// range under the workbook's mutex (one range at a time), then streams the
// cells through a SheetWriter with no lock of the workbook held, so the grid
// and status see the sheet fill, cancel and close stop it, and the cell limit
// applies as for every other reader.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/records.h"
#include "doc/sheet_source.h"
#include "io/file_handle.h"
#include "package/package.h"
#include "util/result.h"

namespace lumacel {

struct LegacyOpening {
  std::unique_ptr<SheetSource> source;
  std::vector<SheetEntry> sheets;  // in workbook order
  bool date1904 = false;           // dates count days from 1904-01-01
  // An Excel 2.x to 4.0 file: one worksheet, which has no name of its own
  // (the application names it after the file).
  bool unnamed_sheet = false;
};

// Opens a legacy workbook through the caller's handle, decrypting one saved
// with a password to open (Excel's default password first, then password).
// Without a password that opens it, the problem is "password" with the
// detail "password-protected .xls" (none given) or "That password is not
// correct"; an encryption we cannot decrypt is "password" naming the scheme.
// A file that cannot be read is "missing", anything else "corrupt" with the
// reader's text.
Result<LegacyOpening, OpenFailure> open_legacy_source(std::shared_ptr<const FileHandle> file,
                                                      const FileIdentity& identity,
                                                      std::optional<std::string_view> password);

}  // namespace lumacel
