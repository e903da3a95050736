// Matcher: the search text of a find (or of a view's quick filter) compiled
// once against a document, so each cell is tested with as little work as its
// kind allows.
//
// A text matches when, lower-cased with the full Unicode mapping, it holds
// the query as a contiguous byte sequence. Shared strings are tested once
// each, up front, by the pool's parallel scan (shared_hits). Numbers are
// tested through the text their style shows; a whole run of numbers is
// passed over when its format can never show the query (style_may_match,
// from could_contain), and a number's text is lower-cased only when the
// query holds letters.
//
// A Matcher is immutable once built and shared read-only by all workers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/format_table.h"
#include "store/cell_value.h"

namespace lumacel {

class Document;
class SharedStringPool;

// What a style shows its numbers through, as the matcher sees it.
struct StyleTest {
  const NumberFormat* format = nullptr;  // null: the General form
  bool may_match = true;                 // could_contain of that format
  bool is_date = false;                  // a supported format with a date section
};

class Matcher {
 public:
  // Asked while waiting for or scanning shared strings; true gives up.
  using CancelCheck = std::function<bool()>;

  // The query alone (trimmed, lower-cased), with no document behind it:
  // no shared strings, every number in General form. Useful to test the
  // rules, and as the empty matcher when the query is blank.
  explicit Matcher(std::string_view typed);

  // Compiles typed for document: the query, has_letters, style tests for
  // the document's format table, and (native documents) shared_hits from the
  // pool's scan, which waits for the whole pool. A failing pool leaves
  // shared_hits empty (no shared string matches). Answers nothing when
  // cancelled() said stop during the wait or the scan.
  static std::optional<Matcher> build(std::string_view typed, const Document& document,
                                      const CancelCheck& cancelled);

  // The same matcher tested against another format table (the one in force
  // when a find started may have been replaced before its first block).
  Matcher with_formats(std::shared_ptr<const FormatTable> formats) const;

  const std::string& query() const { return query_; }
  bool empty() const { return query_.empty(); }
  bool has_letters() const { return has_letters_; }
  const std::vector<uint8_t>& shared_hits() const { return shared_hits_; }
  // One test per format-table entry: whether a number shown in it may match.
  const std::vector<StyleTest>& styles() const { return styles_; }
  const FormatTable* formats() const { return formats_.get(); }
  bool date1904() const { return date1904_; }

  // ---- per-cell tests; all safe to call from many threads at once ----

  // A plain text (already decoded): lower-cased, does it hold the query?
  bool text_matches(std::string_view text) const;
  // text_matches for every string of an all-ASCII run of strings (string
  // k ends at ends[k]), one byte per string into out: one search over the
  // lower-cased run instead of one per string.
  void ascii_strings_match(std::string_view text, const std::vector<uint32_t>& ends,
                           uint8_t* out) const;
  // A number's shown text: lower-cased only when the query has letters.
  bool number_text_matches(std::string_view shown) const;
  bool shared_string_matches(uint32_t index) const {
    return index < shared_hits_.size() && shared_hits_[index] != 0;
  }
  bool bool_matches(bool value) const { return bool_hits_[value ? 1 : 0]; }
  bool error_matches(uint8_t code) const {
    return code < ERROR_CODE_COUNT && error_hits_[code];
  }
  // The style's test; a style beyond the table shows General and may match.
  const StyleTest& style(uint16_t style) const {
    return style < styles_.size() ? styles_[style] : general_;
  }

 private:
  Matcher() = default;
  void set_formats(std::shared_ptr<const FormatTable> formats);

  std::string query_;
  bool has_letters_ = false;
  bool query_ascii_ = true;
  std::vector<uint8_t> shared_hits_;
  std::shared_ptr<const FormatTable> formats_;
  std::vector<StyleTest> styles_;
  StyleTest general_;
  bool date1904_ = false;
  bool bool_hits_[2] = {false, false};
  bool error_hits_[ERROR_CODE_COUNT] = {};
};

}  // namespace lumacel
