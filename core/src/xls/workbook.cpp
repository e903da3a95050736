#include "xls/workbook.h"

#include <algorithm>
#include <memory>

#include "cfb/compound_file.h"
#include "util/little_endian.h"
#include "io/file_handle.h"
#include "xls/old_worksheet.h"
#include "xls/record_ids.h"
#include "xls/sheet_cells.h"
#include "xls/stream_decryption.h"

namespace lumacel::xls {
namespace {

constexpr uint8_t kCompoundSignature[4] = {0xD0, 0xCF, 0x11, 0xE0};
// An Excel 2.x to 4.0 worksheet is read whole; one larger than this (Excel
// 4.0 sheets end at 16,384 rows of 256 columns) is no such worksheet.
constexpr uint64_t kMaxOldWorksheet = uint64_t{256} << 20;

OpenError corrupt(std::string text) { return OpenError{OpenErrorKind::Corrupt, std::move(text)}; }

Result<Workbook, OpenError> fail_corrupt(std::string text) {
  return fail(corrupt(std::move(text)));
}

}  // namespace

bool has_compound_signature(std::span<const uint8_t> head) {
  return head.size() >= 4 && std::equal(head.begin(), head.begin() + 4, kCompoundSignature);
}

std::string not_compound_text(std::span<const uint8_t> head) {
  if (head.size() >= 2) {
    const uint16_t id = load_u16(head, 0);
    if (id == record::kBof) {
      return "a bare BIFF stream without its compound file is not supported";
    }
  }
  return "not an Excel workbook: the file is not a compound file";
}

Result<Workbook, OpenError> Workbook::open(const std::string& path,
                                          std::optional<std::string_view> password) {
  auto file = FileHandle::open(path);
  if (!file) return fail(OpenError{OpenErrorKind::Io, file.error()});
  auto identity = file->identity();
  if (!identity) return fail(OpenError{OpenErrorKind::Io, identity.error()});
  return open(std::make_shared<const FileHandle>(std::move(*file)), *identity, password);
}

Result<Workbook, OpenError> Workbook::open(std::shared_ptr<const FileHandle> handle,
                                           const FileIdentity& identity,
                                           std::optional<std::string_view> password) {
  uint8_t head[8] = {};
  auto got = handle->read_at(0, head);
  if (!got) return fail(OpenError{OpenErrorKind::Io, got.error()});
  const std::span<const uint8_t> first(head, *got);
  if (is_old_worksheet_stream(first)) {
    if (identity.size > kMaxOldWorksheet) {
      return fail_corrupt("Excel 2.x to 4.0 worksheet larger than 256 MiB");
    }
    std::vector<uint8_t> bytes(identity.size);
    uint64_t at = 0;
    while (at < bytes.size()) {
      auto read = handle->read_at(at, std::span<uint8_t>(bytes).subspan(at));
      if (!read) return fail(OpenError{OpenErrorKind::Io, read.error()});
      if (*read == 0) break;
      at += *read;
    }
    bytes.resize(at);
    return from_old_worksheet(std::move(bytes));
  }
  if (!has_compound_signature(first)) return fail_corrupt(not_compound_text(first));

  auto compound = cfb::CompoundFile::open(handle, identity.size);
  if (!compound) return fail_corrupt(compound.error());
  const bool has_workbook = compound->has_stream("Workbook");
  if (!has_workbook && !compound->has_stream("Book")) {
    return fail_corrupt("not an Excel workbook: no Workbook or Book stream");
  }
  auto stream = compound->read_stream(has_workbook ? "Workbook" : "Book");
  if (!stream) return fail_corrupt(stream.error());
  return from_stream(std::move(*stream), !has_workbook, password);
}

Result<Workbook, OpenError> Workbook::open_bytes(std::vector<uint8_t> bytes,
                                                std::optional<std::string_view> password) {
  if (is_old_worksheet_stream(bytes)) return from_old_worksheet(std::move(bytes));
  if (!has_compound_signature(bytes)) return fail_corrupt(not_compound_text(bytes));
  auto compound = cfb::CompoundFile::open_bytes(std::move(bytes));
  if (!compound) return fail_corrupt(compound.error());
  const bool has_workbook = compound->has_stream("Workbook");
  if (!has_workbook && !compound->has_stream("Book")) {
    return fail_corrupt("not an Excel workbook: no Workbook or Book stream");
  }
  auto stream = compound->read_stream(has_workbook ? "Workbook" : "Book");
  if (!stream) return fail_corrupt(stream.error());
  return from_stream(std::move(*stream), !has_workbook, password);
}

Result<Workbook, OpenError> Workbook::from_stream(std::vector<uint8_t> stream, bool book_stream,
                                                  std::optional<std::string_view> password) {
  // An Excel 4.0 worksheet stream some tools wrap in a compound file.
  if (is_old_worksheet_stream(stream)) return from_old_worksheet(std::move(stream));
  auto globals = read_globals(stream, book_stream);
  if (!globals) return fail_corrupt(globals.error());
  const bool encrypted = globals->encrypted;
  if (encrypted) {
    auto decrypted = decrypt_workbook_stream(stream, password);
    if (!decrypted) {
      crypto::DecryptError& error = decrypted.error();
      switch (error.kind) {
        case crypto::DecryptErrorKind::NeedsPassword:
          return fail(OpenError{OpenErrorKind::Password, "workbook is password-protected"});
        case crypto::DecryptErrorKind::WrongPassword:
          return fail(OpenError{OpenErrorKind::WrongPassword, std::move(error.text)});
        case crypto::DecryptErrorKind::Unsupported:
          return fail(OpenError{OpenErrorKind::Unsupported, std::move(error.text)});
        case crypto::DecryptErrorKind::Corrupt:
          break;
      }
      return fail_corrupt(std::move(error.text));
    }
    globals = read_globals(stream, book_stream, true);
    if (!globals) return fail_corrupt(globals.error());
  }
  return Workbook(std::move(stream), std::move(*globals), encrypted);
}

Result<Workbook, OpenError> Workbook::from_old_worksheet(std::vector<uint8_t> stream) {
  auto globals = read_old_worksheet_globals(stream);
  if (!globals) return fail_corrupt(globals.error());
  return Workbook(std::move(stream), std::move(*globals), false);
}

std::vector<CellLook> Workbook::cell_looks() const {
  return build_cell_looks(globals_.fonts, globals_.xfs, globals_.version == BiffVersion::Biff8,
                          globals_.palette);
}

Result<CellRange, std::string> Workbook::worksheet_range(std::string_view name) const {
  for (const SheetMeta& sheet : globals_.sheets) {
    if (sheet.name == name) return read_sheet_cells(stream_, globals_, sheet);
  }
  return fail("no sheet named \"" + std::string(name) + "\"");
}

Result<CellRange, std::string> Workbook::worksheet_range_at(size_t index) const {
  if (index >= globals_.sheets.size()) return fail(std::string("no such sheet"));
  return read_sheet_cells(stream_, globals_, globals_.sheets[index]);
}

}  // namespace lumacel::xls
