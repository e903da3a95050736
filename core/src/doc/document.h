// Document: one open workbook. Opening reads only what is needed to list the
// sheets; each sheet is loaded later, on request, by its own loading thread
// that streams it into the sheet's store while callers poll status and fetch
// rectangles of rendered cells with read_window.
//
// Where the sheets come from is the document's SheetSource, chosen once when
// the file is opened; nothing else here depends on the workbook's form.
//
// Ownership: documents are always held by std::shared_ptr. The document owns
// its loading threads and its shared-string loader: close() tells them to
// stop and joins them, and so does the destructor for a document dropped
// without close(), so no thread of a document outlives it or reads a file
// after it was closed. A loading thread holds its sheet's state, never the
// document itself.
//
// Thread safety: every member function may be called from any thread at any
// time, concurrently with loads and with each other. Nothing here throws.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "doc/cell_kind.h"
#include "doc/cell_renderer.h"
#include "doc/format_slot.h"
#include "look/look_table.h"
#include "doc/records.h"
#include "doc/sheet_source.h"
#include "doc/view.h"
#include "format/format_table.h"
#include "io/file_handle.h"
#include "package/package.h"
#include "package/read_error.h"
#include "package/shared_string_pool.h"
#include "store/sheet_state.h"
#include "util/result.h"

namespace lumacel {

enum class DocumentKind : uint8_t {
  Native,  // a zip package (.xlsx, .xlsm, .xlsb) read by our own readers
  Legacy,  // a legacy .xls workbook
  Excel,   // any workbook read through Microsoft Excel
};

// The Excel reader's side of a workbook it opened through Excel. A document
// of kind Excel hands its sheet loads to it and tells it when it closes.
class ExcelWorkbook {
 public:
  virtual ~ExcelWorkbook() = default;
  // Starts reading sheet into state and returns at once; the reader writes
  // the store itself, finishes it and then sets state->done.
  virtual void load_sheet(uint64_t sheet, std::shared_ptr<SheetState> state) = 0;
  // The document was closed: close the workbook in Excel.
  virtual void close_workbook() = 0;
};

class Document : public std::enable_shared_from_this<Document> {
  // Only create() can make one, so every document is owned by a shared_ptr.
  class Passkey {
    friend class Document;
    explicit Passkey() = default;
  };

 public:
  // ---- what was opened ---------------------------------------------------

  const std::string& path() const { return path_; }
  const std::string& file_name() const { return file_name_; }
  uint64_t size() const { return identity_.size; }
  // Last-write time at open, 100-ns ticks since 1601-01-01.
  std::optional<uint64_t> modified_raw() const { return identity_.modified; }
  // The same in ms since 1970-01-01; absent when before 1970.
  std::optional<uint64_t> modified_ms() const;
  DocumentKind kind() const { return kind_; }
  // The sheets offered to the user: every sheet but the very hidden ones.
  const std::vector<SheetInfo>& sheet_list() const { return sheet_list_; }
  // All sheets of the workbook, hidden and very hidden ones included.
  uint64_t sheet_count() const { return sheet_count_; }
  uint64_t active() const { return active_; }
  bool is_protected() const { return kind_ == DocumentKind::Excel || source_->decrypted(); }
  bool date1904() const { return date1904_; }

  // The record open_file answers with (without the host's document id).
  OpenResult open_result() const;

  // ---- commands ----------------------------------------------------------

  // Starts loading sheet (an index below sheet_count) on its own thread and
  // returns at once. A sheet is loaded at most once per document: a later
  // call for the same sheet does nothing, whatever became of the first load.
  // Fails only with the Parse error "no such sheet"; load failures show in
  // status instead.
  ReadResult<void> load_sheet(uint64_t sheet);

  // Asks the sheet's load to stop; it ends done and cancelled, without an
  // error, keeping the rows of every completed batch. Nothing for a sheet
  // that was never loaded.
  void cancel_load(uint64_t sheet);

  // The sheet's progress and layout; hidden_rows starts at position from of
  // the store's list (the caller already has the ones before).
  SheetStatus status(uint64_t sheet, uint64_t from) const;

  // The rows drawn at a height of their own (other than the sheet's default),
  // in file order from position from of the list; status says how many there
  // are. Empty for a sheet that was never loaded.
  std::vector<RowHeight> row_heights(uint64_t sheet, uint64_t from) const;

  // Rows r0 to r1 and columns c0 to c1, both ends excluded, rendered, row by
  // row: for each cell its CellKind byte, its text length as u32
  // little-endian and its UTF-8 text. Empty when r1 <= r0 or c1 <= c0; a
  // sheet that was never loaded gives BLANK entries. Holds the store's read
  // lock for the whole request.
  std::vector<uint8_t> read_window(uint64_t sheet, uint32_t r0, uint32_t r1, uint32_t c0,
                                   uint32_t c1) const;

  // The file on disk now compared with the file as opened.
  FileState file_state() const;

  // Called by the host when it closes the document: stops every load, a
  // running copy and running finds, statistics and views, and joins the
  // loading threads and the shared-string loader (each stops at its next
  // row, batch or check). Loads asked for afterwards end at once, cancelled.
  // Frees nothing else: the memory goes with the last holder.
  void close();

  // ---- for the queries built on a document -------------------------------

  // The sheet's state, or null when the sheet was never asked to load.
  std::shared_ptr<SheetState> sheet_state(uint64_t sheet) const;

  // A renderer for this document's cells; see cell_renderer.h for when to
  // take it (under the store's read lock).
  CellRenderer renderer() const;

  // The sheet's sort/filter view, or null when it has none.
  std::shared_ptr<const View> view(uint64_t sheet) const;
  // Stores view as the sheet's view, replacing any earlier one.
  void store_view(uint64_t sheet, std::shared_ptr<const View> view);
  // Removes the sheet's view, if any.
  void remove_view(uint64_t sheet);
  // Stores view for the sheet only while view_generation still equals
  // generation; answers whether it did. Together with clear_view this is
  // one step under the views lock, so a view built before a clear can never
  // be stored after it.
  bool store_view_if_current(uint64_t sheet, std::shared_ptr<const View> view,
                             uint64_t generation);
  // Moves view_generation on (stopping any view being built for any sheet)
  // and removes the sheet's view.
  void clear_view(uint64_t sheet);

  // The workbook's shared strings; null for legacy and Excel documents.
  const std::shared_ptr<SharedStrings>& shared_strings() const { return shared_strings_; }

  // The workbook's cell looks (null until the first load read them; legacy
  // and Excel documents have none).
  std::shared_ptr<const LookTable> looks() const { return formats_.looks(); }

  // The format table (null until the first load built or installed one).
  std::shared_ptr<const FormatTable> formats() const { return formats_.get(); }
  // Replaces the format table (legacy loads and the Excel reader install
  // theirs). Must not be called while holding any sheet store lock.
  void install_formats(std::shared_ptr<const FormatTable> table) {
    formats_.install(std::move(table));
  }

  // Cancellation and progress of the long queries; close() bumps the
  // generations and sets copy_cancel.
  std::atomic<uint64_t> find_generation{0};
  std::atomic<uint64_t> stats_generation{0};
  std::atomic<uint64_t> view_generation{0};
  std::atomic<uint64_t> copy_done{0};
  std::atomic<uint64_t> copy_total{0};
  std::atomic<bool> copy_cancel{false};

  // ---- construction (open_file, open_excel_document, or create) ----------

  // The sheets as the document keeps them; create() works them out.
  struct Listing {
    std::vector<SheetInfo> sheet_list;
    uint64_t sheet_count = 0;
    uint64_t active = 0;
  };
  Document(Passkey, std::string path, FileIdentity identity, DocumentKind kind,
           std::unique_ptr<SheetSource> source, Listing listing, bool date1904);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  // Stops and joins whatever still runs, as close() does.
  ~Document();

  // Builds a document from a workbook's sheets, in workbook order: lists
  // every sheet but the very hidden ones and picks the active sheet. Fails
  // with "corrupt" / "workbook has no visible sheets" when none is listed.
  static Result<std::shared_ptr<Document>, OpenFailure> create(
      std::string path, FileIdentity identity, DocumentKind kind,
      std::unique_ptr<SheetSource> source, const std::vector<SheetEntry>& sheets,
      uint64_t active_tab, bool date1904);

 private:
  // The loading thread's body (sheet_load.cpp).
  void run_load(uint64_t sheet, SheetState& state);

  const std::string path_;
  const std::string file_name_;
  const FileIdentity identity_;
  const DocumentKind kind_;
  const std::unique_ptr<SheetSource> source_;
  const std::shared_ptr<SharedStrings> shared_strings_;
  const std::vector<SheetInfo> sheet_list_;
  const uint64_t sheet_count_;
  const uint64_t active_;
  const bool date1904_;

  // One loading thread; ended is set as the thread's last step, so a
  // finished thread is joined without waiting.
  struct Loader {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  // Joins the finished loaders (under loaders_mutex_).
  void reap_loaders();

  std::mutex loaders_mutex_;
  std::vector<Loader> loaders_;
  bool closed_ = false;  // under loaders_mutex_; no load starts once set

  FormatSlot formats_;

  mutable std::mutex states_mutex_;
  std::map<uint64_t, std::shared_ptr<SheetState>> states_;

  mutable std::mutex views_mutex_;
  std::map<uint64_t, std::shared_ptr<const View>> views_;
};

// Opens a workbook: reads the file's metadata, detects its format and, for a
// zip package, reads its workbook description and starts its shared-string
// loader. Answers the document, or the failure the window shows:
//   missing       the file cannot be read (the system's error text)
//   password      "encrypted workbook", or "password-protected .xls" for a
//                 legacy workbook saved with a password to open
//   nasca         "NASCA-protected workbook"
//   unrecognised  "File starts with: " and the first bytes in hex
//   corrupt       the package's or the legacy reader's error text, or
//                 "workbook has no visible sheets"
//
// password (UTF-8) opens a workbook saved with a password to open; Excel's
// default password is tried first, so such files open without one. The
// password is not kept. Without a right one the problem is "password" with
// decryptable set, and the detail "That password is not correct" when a
// password was given; an encryption we cannot decrypt keeps its detail and
// names the scheme.
Result<std::shared_ptr<Document>, OpenFailure> open_file(
    const std::string& path, std::optional<std::string_view> password = {});

// A document of kind Excel over a workbook the Excel reader opened: sheets
// in workbook order (name and visibility count), the active tab, the date
// system, and the reader that will load its sheets.
Result<std::shared_ptr<Document>, OpenFailure> open_excel_document(
    const std::string& path, const FileIdentity& identity, const std::vector<SheetEntry>& sheets,
    uint64_t active_tab, bool date1904, std::shared_ptr<ExcelWorkbook> workbook);

}  // namespace lumacel
