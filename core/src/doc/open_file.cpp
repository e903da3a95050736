// open_file: from a path to a Document, or to the problem the window shows.
#include <utility>

#include "detect/detect_format.h"
#include "doc/document.h"
#include "doc/file_metadata.h"
#include "doc/legacy_source.h"
#include "xlsx/shared_strings_loader.h"

namespace lumacel {

namespace {

OpenFailure problem(OpenProblem kind, std::string detail) { return {kind, std::move(detail)}; }

Result<std::shared_ptr<Document>, OpenFailure> open_native(const std::string& path) {
  auto opened = open_package(path);
  if (!opened) return fail(problem(OpenProblem::Corrupt, opened.error().text()));
  WorkbookPackage package = std::move(opened).value();

  Document::Source source;
  source.kind = DocumentKind::Native;
  source.shared_strings = start_shared_strings(package);
  // The description is all the document keeps; each load opens the file
  // again itself.
  package.archive = zip::Archive{};
  const FileIdentity identity = package.identity;
  const std::vector<SheetEntry> sheets = package.sheets;
  const uint64_t active_tab = package.active_sheet;
  const bool date1904 = package.date1904;
  source.package = std::move(package);
  return Document::create(path, identity, std::move(source), sheets, active_tab, date1904);
}

}  // namespace

Result<std::shared_ptr<Document>, OpenFailure> open_file(const std::string& path) {
  auto metadata = read_file_identity(path);
  if (!metadata) return fail(problem(OpenProblem::Missing, std::move(metadata).error()));

  auto format = detect_format(path);
  if (!format) return fail(problem(OpenProblem::Missing, std::move(format).error()));
  switch (*format) {
    case FormatKind::Package:
      return open_native(path);
    case FormatKind::Encrypted:
      return fail(problem(OpenProblem::Password, "encrypted workbook"));
    case FormatKind::NascaProtected:
      return fail(problem(OpenProblem::Nasca, "NASCA-protected workbook"));
    case FormatKind::LegacyWorkbook:
      return open_legacy(path);
    case FormatKind::Unrecognised:
      break;
  }
  return fail(problem(OpenProblem::Unrecognised, first_bytes_text(path)));
}

}  // namespace lumacel
