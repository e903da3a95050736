// The plain records a Document answers with. The host turns them into the
// JSON the window reads (app/commands/records_json.h), in the order here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/merge_range.h"
#include "store/column_layout.h"

namespace lumacel {

// One sheet offered to the user. index is the sheet's position among all
// sheets of the workbook, very hidden ones included, so indices can have gaps.
struct SheetInfo {
  uint64_t index = 0;
  std::string name;
  bool hidden = false;  // the workbook marks the sheet hidden

  bool operator==(const SheetInfo&) const = default;
};

// What open_file answers when the workbook opened. The host adds the
// document's id when it sends this to the window.
struct OpenResult {
  std::string path;       // as given
  std::string file_name;  // last component of path, valid UTF-8
  uint64_t size = 0;
  std::optional<uint64_t> modified_ms;  // ms since 1970; absent when unknown or earlier
  std::vector<SheetInfo> sheets;
  uint64_t active = 0;         // index of the sheet to show first
  bool basic_formats = false;  // shown with only General and one date format (none are now)
  bool is_protected = false;   // read through Excel ("protected" on the wire)
};

// Why a workbook could not be opened; the window words its panel, and offers
// Excel, by the problem.
enum class OpenProblem : uint8_t { Missing, Password, Nasca, Unrecognised, Corrupt, ExcelFailed };

// "missing", "password", "nasca", "unrecognised", "corrupt", "excel_failed".
std::string_view open_problem_text(OpenProblem problem);

struct OpenFailure {
  OpenProblem problem = OpenProblem::Corrupt;
  std::string detail;  // the error text
  // Password problems only: the file's encryption is one we decrypt, so the
  // window asks for the password ("decryptable" on the wire).
  bool decryptable = false;

  bool operator==(const OpenFailure&) const = default;
};

// A sheet's loading progress and layout as status reports it. A sheet that
// was never asked to load reports all zeros, empty lists, false and no error.
struct SheetStatus {
  // The sheet's extent: 1 + the last row and column holding a cell or a
  // formatted blank (the grid offers these, as the used range).
  uint32_t rows = 0;
  uint32_t cols = 0;
  // 1 + the last row and column holding a value: what is written out.
  uint32_t value_rows = 0;
  uint32_t value_cols = 0;
  uint32_t estimated_rows = 0;  // expected final row count
  bool done = false;            // loading has ended (after the store was finished)
  bool cancelled = false;       // the user (or close) stopped it
  bool truncated = false;       // the cell limit stopped it
  bool gridlines = true;        // false when the sheet was saved without gridlines
  std::vector<MergeRange> merges;  // merged ranges, known once the cells are read
  double default_row_height = 0;   // points of rows that state none; 0 when the file is silent
  uint64_t row_heights_total = 0;  // rows of their own height so far (see Document::row_heights)
  std::optional<std::string> error;  // the load failure's display text
  uint64_t cells = 0;
  uint64_t not_cached = 0;
  std::vector<uint32_t> hidden_rows;  // the store's hidden rows from position `from` on
  uint64_t hidden_rows_total = 0;     // length of the whole hidden-row list
  // Hidden columns and widths in character units, shared with the store
  // (immutable, so a poll copies no list); never null.
  std::shared_ptr<const ColumnLayout> columns = std::make_shared<const ColumnLayout>();
  bool from_cache = false;             // there is no cache: always false
};

enum class FileStateKind : uint8_t { Same, Changed, Unavailable };

// "same", "changed", "unavailable".
std::string_view file_state_text(FileStateKind state);

// The file on disk now, compared with the file as it was opened.
struct FileState {
  FileStateKind state = FileStateKind::Unavailable;
  std::optional<uint64_t> modified_ms;  // absent when unavailable or before 1970
  std::optional<uint64_t> size;         // absent when unavailable
};

}  // namespace lumacel
