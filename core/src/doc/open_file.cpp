// open_file: from a path to a Document, or to the problem the window shows.
//
// The file is opened once: its identity, its detected format, the package's
// description, the legacy workbook, the encrypted package's streams and the
// first bytes of an unrecognised file all come through that one handle, so a
// file swapped in between cannot mix two files in one document.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "cfb/compound_file.h"
#include "crypto/encrypted_package.h"
#include "detect/detect_format.h"
#include "doc/document.h"
#include "doc/legacy_source.h"
#include "doc/package_source.h"

namespace lumacel {

namespace {

OpenFailure problem(OpenProblem kind, std::string detail) { return {kind, std::move(detail)}; }

// The problems of an encrypted file we could not decrypt.
OpenFailure decrypt_failure(crypto::DecryptError error, const std::string& what) {
  switch (error.kind) {
    case crypto::DecryptErrorKind::NeedsPassword: return {OpenProblem::Password, what, true};
    case crypto::DecryptErrorKind::WrongPassword:
      return {OpenProblem::Password, std::move(error.text), true};
    case crypto::DecryptErrorKind::Unsupported:
      return problem(OpenProblem::Password, what + " (" + error.text + ")");
    case crypto::DecryptErrorKind::Corrupt: break;
  }
  return problem(OpenProblem::Corrupt, std::move(error.text));
}

// A package read through file; decrypted_from names the encrypted workbook
// when file is the package decrypted into memory.
Result<std::shared_ptr<Document>, OpenFailure> open_native(
    const std::string& path, const FileIdentity& identity, std::shared_ptr<const FileHandle> file,
    const FileIdentity& package_identity, std::optional<WorkbookFile> decrypted_from = {}) {
  auto opened = open_package(file, package_identity, path);
  if (!opened) return fail(problem(OpenProblem::Corrupt, opened.error().text()));
  // The memory file lives as long as the package description holds it.
  if (decrypted_from) opened->held_file = std::move(file);
  const std::vector<SheetEntry> sheets = opened->sheets;
  const uint64_t active_tab = opened->active_sheet;
  const bool date1904 = opened->date1904;
  return Document::create(path, identity, DocumentKind::Native,
                          make_package_source(std::move(opened).value(), std::move(decrypted_from)),
                          sheets, active_tab, date1904);
}

Result<std::shared_ptr<Document>, OpenFailure> open_encrypted(
    const std::string& path, std::shared_ptr<const FileHandle> file, const FileIdentity& identity,
    std::optional<std::string_view> password) {
  const std::string what = "encrypted workbook";
  auto compound = cfb::CompoundFile::open(std::move(file), identity.size);
  if (!compound) return fail(problem(OpenProblem::Corrupt, std::move(compound).error()));
  auto decrypted = crypto::open_encrypted_package(*compound, password);
  if (!decrypted) return fail(decrypt_failure(std::move(decrypted).error(), what));
  auto memory_identity = decrypted->file->identity();
  if (!memory_identity) {
    return fail(problem(OpenProblem::Corrupt, std::move(memory_identity).error()));
  }
  return open_native(path, identity, decrypted->file, *memory_identity,
                     WorkbookFile{path, identity});
}

Result<std::shared_ptr<Document>, OpenFailure> open_legacy(
    const std::string& path, std::shared_ptr<const FileHandle> file, const FileIdentity& identity,
    std::optional<std::string_view> password) {
  auto opened = open_legacy_source(std::move(file), identity, password);
  if (!opened) return fail(std::move(opened).error());
  if (opened->unnamed_sheet && !opened->sheets.empty()) {
    const std::string stem = std::filesystem::path(path).stem().string();
    if (!stem.empty()) opened->sheets[0].name = stem;
  }
  return Document::create(path, identity, DocumentKind::Legacy, std::move(opened->source),
                          opened->sheets, 0, opened->date1904);
}

}  // namespace

Result<std::shared_ptr<Document>, OpenFailure> open_file(
    const std::string& path, std::optional<std::string_view> password) {
  auto opened = FileHandle::open(path);
  if (!opened) return fail(problem(OpenProblem::Missing, std::move(opened).error()));
  auto identity = opened->identity();
  if (!identity) return fail(problem(OpenProblem::Missing, std::move(identity).error()));
  auto file = std::make_shared<const FileHandle>(std::move(opened).value());

  auto format = detect_format(file, *identity);
  if (!format) return fail(problem(OpenProblem::Missing, std::move(format).error()));
  switch (*format) {
    case FormatKind::Package:
      return open_native(path, *identity, std::move(file), *identity);
    case FormatKind::Encrypted:
      return open_encrypted(path, std::move(file), *identity, password);
    case FormatKind::NascaProtected:
      return fail(problem(OpenProblem::Nasca, "NASCA-protected workbook"));
    case FormatKind::LegacyWorkbook:
      return open_legacy(path, std::move(file), *identity, password);
    case FormatKind::Unrecognised:
      break;
  }
  return fail(problem(OpenProblem::Unrecognised, first_bytes_text(*file)));
}

}  // namespace lumacel
