// A workbook's format table: for every cell style, the parsed number format
// (absent when the code is unsupported or the id has no code) and the name
// shown for it. Built once per workbook, immutable afterwards and shared
// read-only by every query.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/number_format.h"
#include "format/number_plan.h"
#include "format/render_number.h"

namespace lumacel {

struct FormatTableEntry {
  // Null when the style's values show in General form because the code is
  // unsupported or there is no code.
  std::shared_ptr<const NumberFormat> format;
  // The format's plan, when it has one: most values render through it.
  std::shared_ptr<const NumberPlan> plan;
  // The format code, or "Format N" for an id without one.
  std::string name;
};

class FormatTable {
 public:
  FormatTable() = default;
  explicit FormatTable(std::vector<FormatTableEntry> entries) : entries_(std::move(entries)) {}

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The entry of a style, or null when the style is beyond the table.
  const FormatTableEntry* find(size_t style) const {
    return style < entries_.size() ? &entries_[style] : nullptr;
  }
  const std::vector<FormatTableEntry>& entries() const { return entries_; }

 private:
  std::vector<FormatTableEntry> entries_;
};

// The reader's long date and long time codes, which codes starting with
// [$-F800] and [$-F400] stand for; empty keeps such a code as written (its
// pattern after the tag is the long date or time of the machine that saved
// it).
struct SystemPatterns {
  std::string_view long_date;
  std::string_view long_time;
};

// Builds the table from each style's format id (in style order) and the
// workbook's own codes by id. A workbook code wins; otherwise id 14 is
// date_pattern, id 22 date_pattern followed by " h:mm", other ids their
// built-in code. A code that starts with [$-F800] or [$-F400] is the system
// long date or time of `system`. Each distinct id is parsed once; its styles
// share the result.
FormatTable resolve_style_formats(std::span<const uint32_t> style_format_ids,
                                  const std::map<uint32_t, std::string>& custom_codes,
                                  std::string_view date_pattern,
                                  const SystemPatterns& system = {});

// Appends a number cell's text as the grid shows it, for style `style`:
// through the style's format when it has one, in General form when the
// style is beyond the table or its format is absent. Returns false only in
// the last case (the entry exists but its format is unsupported), which the
// grid marks as a raw number.
// marks, when given, receives the colour and fill of the section used.
bool append_styled_number(std::string& out, const FormatTable& table, size_t style,
                          double value, bool date1904, RenderMarks* marks = nullptr);

// The same for the style's entry, already found (null when the style is
// beyond the table).
bool append_entry_number(std::string& out, const FormatTableEntry* entry, double value,
                         bool date1904, RenderMarks* marks = nullptr);

// Appends a text cell's text as the grid shows it for style `style`: through
// the style's text section when its format has one (m/d;@, _(@_)),
// unchanged otherwise.
void append_styled_text(std::string& out, const FormatTable& table, size_t style,
                        std::string_view text, RenderMarks* marks = nullptr);

}  // namespace lumacel
