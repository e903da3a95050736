// Turns a stored cell into what the grid shows: a CellKind and a text. Used by
// read_window and by every query that shows, searches or copies cell texts.
//
// A renderer is a snapshot of the document's format table and shared-string
// handle. Take it while holding the sheet store's read lock (so every number
// in the store was written after the table it needs was installed), use it
// for the whole request, and keep holding that lock while rendering: pooled
// strings are read from the store.
#pragma once

#include <memory>
#include <string>

#include "doc/cell_kind.h"
#include "format/format_table.h"
#include "store/stored_cell.h"
#include "store/string_pool.h"
#include "package/shared_string_pool.h"

namespace lumacel {

class CellRenderer {
 public:
  // formats may be null (no table yet: every number in General form);
  // shared_strings is null for documents without a shared-string table
  // (legacy and Excel), whose shared-string cells show "#STRING?".
  CellRenderer(std::shared_ptr<const FormatTable> formats,
               std::shared_ptr<SharedStrings> shared_strings, bool date1904);

  // Appends the cell's text to out and answers its kind:
  //   no cell       BLANK, empty
  //   Number        NUMBER through its style's format; RAW_NUMBER in General
  //                 form when that format is unsupported; NUMBER in General
  //                 form when the style is beyond the table
  //   SharedString  TEXT; PENDING (empty) when the string is not read yet,
  //                 after asking the pool to read that far; ERROR "#STRING?"
  //                 when the pool is done without it
  //   PooledString  TEXT from sheet_strings; empty when beyond it
  //   Bool          BOOL "TRUE" / "FALSE"
  //   Error         ERROR with the error code's text
  //   NotCached     NOT_CACHED, empty
  //
  // A string whose style's format has a text section (m/d;@, "Item "@) is
  // shown through it. marks, when given, receives the colour and fill
  // character of the section that formatted a number or a string (none for
  // the other kinds).
  CellKind render(const StoredCell& cell, const StringPool& sheet_strings, std::string& out,
                  RenderMarks* marks = nullptr) const;

  // Appends a string cell's text, found elsewhere (a snapshot of the shared
  // strings), as render would show it: through its style's text section.
  void render_text(const StoredCell& cell, std::string_view text, std::string& out) const {
    append_string(cell, text, out, nullptr);
  }

  // The format table it renders numbers with (null: every number in General
  // form) and the date system, for writers that look a style up once for a
  // run of cells and render those cells as render would.
  const FormatTable* formats() const { return formats_.get(); }
  bool date1904() const { return date1904_; }

 private:
  void append_string(const StoredCell& cell, std::string_view text, std::string& out,
                     RenderMarks* marks) const;

  std::shared_ptr<const FormatTable> formats_;
  std::shared_ptr<SharedStrings> shared_strings_;
  bool date1904_ = false;
};

}  // namespace lumacel
