/*
 * Turns each cell style's format id into a ready-to-use table entry, then renders cell values
 * through those entries. Building goes from id to code, from code to parsed format and optional
 * plan, and the result is kept by style index. Rendering looks the style up and takes the first
 * route that works: the plan, then the full renderer, with General form for numbers that have no
 * format. The render functions append to the caller's string and only read the table.
 */
#include "format/format_table.h"

#include <unordered_map>

#include "format/builtin_formats.h"
#include "format/format_parser.h"
#include "format/general_form.h"
#include "format/render_number.h"

namespace lumacel {

namespace {

constexpr uint32_t kShortDateId = 14;
constexpr uint32_t kShortDateTimeId = 22;

// Only the letters of code are upper-cased, so tag must be passed in upper case: "[$-f800]"
// matches "[$-F800]".
bool starts_with_tag(std::string_view code, std::string_view tag) {
  if (code.size() < tag.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    const char a = code[i] >= 'a' && code[i] <= 'z' ? static_cast<char>(code[i] - 32) : code[i];
    if (a != tag[i]) return false;
  }
  return true;
}

std::optional<std::string> code_for(uint32_t id,
                                    const std::map<uint32_t, std::string>& custom_codes,
                                    std::string_view date_pattern,
                                    const SystemPatterns& system) {
  if (auto it = custom_codes.find(id); it != custom_codes.end()) {
    const std::string& code = it->second;
    // Only the prefix is compared, so whatever follows the tag is dropped when the system pattern
    // replaces the code.
    if (!system.long_date.empty() && starts_with_tag(code, "[$-F800]")) {
      return std::string(system.long_date);
    }
    if (!system.long_time.empty() && starts_with_tag(code, "[$-F400]")) {
      return std::string(system.long_time);
    }
    return code;
  }
  if (id == kShortDateId) return std::string(date_pattern);
  if (id == kShortDateTimeId) return std::string(date_pattern) + " h:mm";
  if (auto builtin = builtin_format_code(id)) return std::string(*builtin);
  return std::nullopt;
}

FormatTableEntry entry_for(std::optional<std::string> code, uint32_t id) {
  FormatTableEntry entry;
  if (!code) {
    entry.name = "Format " + std::to_string(id);
    return entry;
  }
  if (auto parsed = parse_format(*code)) {
    // The plan has to be made before the next line moves the parsed format away.
    entry.plan = NumberPlan::make(*parsed);
    entry.format = std::make_shared<const NumberFormat>(std::move(*parsed));
  }
  // Runs whether or not parsing succeeded, so an unsupported code still shows under its own text.
  entry.name = std::move(*code);
  return entry;
}

}  // namespace

FormatTable resolve_style_formats(std::span<const uint32_t> style_format_ids,
                                  const std::map<uint32_t, std::string>& custom_codes,
                                  std::string_view date_pattern,
                                  const SystemPatterns& system) {
  // Caches entries by id: style ids 0, 14, 14 give three entries, the last two holding the same
  // format and plan pointers.
  std::unordered_map<uint32_t, FormatTableEntry> by_id;
  std::vector<FormatTableEntry> entries;
  entries.reserve(style_format_ids.size());
  for (uint32_t id : style_format_ids) {
    auto it = by_id.find(id);
    if (it == by_id.end()) {
      it = by_id.emplace(id, entry_for(code_for(id, custom_codes, date_pattern, system), id)).first;
    }
    entries.push_back(it->second);
  }
  return FormatTable(std::move(entries));
}

bool append_styled_number(std::string& out, const FormatTable& table, size_t style,
                          double value, bool date1904, RenderMarks* marks) {
  return append_entry_number(out, table.find(style), value, date1904, marks);
}

bool append_entry_number(std::string& out, const FormatTableEntry* entry, double value,
                         bool date1904, RenderMarks* marks) {
  // Cleared before any return, so marks reused from an earlier cell can't leak their colour into
  // this one.
  if (marks != nullptr) *marks = RenderMarks{};
  if (entry == nullptr) {
    append_general(out, value);
    return true;
  }
  if (!entry->format) {
    append_general(out, value);
    return false;
  }
  if (entry->plan) {
    char buf[NumberPlan::kMaxText];
    uint8_t color = 0;
    // A length of 0 means the plan wrote nothing for this value; control then falls through to the
    // full renderer, and color is ignored.
    if (const size_t n = entry->plan->write(buf, value, date1904, color)) {
      out.append(buf, n);
      if (marks != nullptr) marks->color = color;
      return true;
    }
  }
  append_number(out, *entry->format, value, date1904, marks);
  return true;
}

void append_styled_text(std::string& out, const FormatTable& table, size_t style,
                        std::string_view text, RenderMarks* marks) {
  if (marks != nullptr) *marks = RenderMarks{};
  const FormatTableEntry* entry = table.find(style);
  if (entry == nullptr || !entry->format) {
    out.append(text);
    return;
  }
  append_text(out, *entry->format, text, marks);
}

}  // namespace lumacel
