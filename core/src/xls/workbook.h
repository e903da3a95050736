// A legacy Excel workbook (.xls): the BIFF5 (Excel 95) or BIFF8 (Excel 97 to
// 2003) workbook stream of a compound file, or the bare worksheet stream of
// an Excel 2.x to 4.0 file (BIFF2 to BIFF4, one sheet), read for cell values.
//
// Three calls: open a workbook (from a path or from bytes in memory), list
// its sheets, and read one sheet's cells by name. Opening reads the whole
// workbook stream and its globals (sheet list, shared strings, styles);
// each sheet's cells are read on request. A Workbook is immutable after
// open, so concurrent reads are safe.
//
// Numbers are reported as saved, dates as serials in the workbook's own
// date system (date1904()); each cell names its XF, and the XFs name the
// number formats (xf_formats(), format_codes()) that show them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_handle.h"
#include "look/cell_look.h"
#include "util/result.h"
#include "xls/cell_range.h"
#include "xls/workbook_globals.h"

namespace lumacel::xls {

enum class OpenErrorKind : uint8_t {
  Io,        // the file could not be opened or read
  Password,       // saved with a password to open, and no password was given
  WrongPassword,  // the password given is not the workbook's
  Unsupported,    // encrypted with a scheme we cannot decrypt (text names it)
  Corrupt,   // anything else: not a compound file, no workbook stream, ...
};

struct OpenError {
  OpenErrorKind kind = OpenErrorKind::Corrupt;
  std::string text;
};

class Workbook {
 public:
  // A workbook saved with a password to open is decrypted in memory with
  // Excel's default password or with password (UTF-8), which is not kept.
  static Result<Workbook, OpenError> open(const std::string& path,
                                          std::optional<std::string_view> password = {});
  // The same through a file already open; identity is the one taken from
  // that handle.
  static Result<Workbook, OpenError> open(std::shared_ptr<const FileHandle> file,
                                          const FileIdentity& identity,
                                          std::optional<std::string_view> password = {});
  // A whole file held in memory (a compound file or an Excel 2.x to 4.0
  // worksheet stream; a bare BIFF5/BIFF8 stream is refused with a clear text).
  static Result<Workbook, OpenError> open_bytes(std::vector<uint8_t> bytes,
                                                std::optional<std::string_view> password = {});

  // Every sheet in workbook order, with its visibility.
  const std::vector<SheetMeta>& sheet_metadata() const { return globals_.sheets; }

  // The cells of the first sheet with this exact name.
  Result<CellRange, std::string> worksheet_range(std::string_view name) const;
  // The cells of the sheet at this position of sheet_metadata(): two sheets
  // may share a name, a position never.
  Result<CellRange, std::string> worksheet_range_at(size_t index) const;

  BiffVersion version() const { return globals_.version; }
  // The stream was saved with a password to open and decrypted here.
  bool decrypted() const { return decrypted_; }
  bool date1904() const { return globals_.date1904; }
  // Per XF index, the number format id it names.
  const std::vector<uint32_t>& xf_formats() const { return globals_.xf_formats; }
  // The workbook's own format codes by id; other ids are built-in ones.
  const std::map<uint32_t, std::string>& format_codes() const { return globals_.format_codes; }
  uint16_t code_page() const { return globals_.code_page; }
  // Per XF index, how its cells look (see cell_looks.h); empty for Excel
  // 2.x to 4.0 files, whose looks are not read.
  std::vector<CellLook> cell_looks() const;

 private:
  Workbook(std::vector<uint8_t> stream, WorkbookGlobals globals, bool decrypted)
      : stream_(std::move(stream)), globals_(std::move(globals)), decrypted_(decrypted) {}

  static Result<Workbook, OpenError> from_stream(std::vector<uint8_t> stream, bool book_stream,
                                                 std::optional<std::string_view> password);
  static Result<Workbook, OpenError> from_old_worksheet(std::vector<uint8_t> stream);

  std::vector<uint8_t> stream_;
  WorkbookGlobals globals_;
  bool decrypted_ = false;
};

// Whether a file's first bytes are a compound file's signature.
bool has_compound_signature(std::span<const uint8_t> head);

// The error text for a file that is neither a compound file nor an Excel 2.x
// to 4.0 worksheet: a bare BIFF5/BIFF8 stream gets its own text.
std::string not_compound_text(std::span<const uint8_t> head);

}  // namespace lumacel::xls
