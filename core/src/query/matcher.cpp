#include "query/matcher.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "doc/document.h"
#include "format/search_prefilter.h"
#include "query/text_fold.h"
#include "package/shared_string_pool.h"

namespace lumacel {

namespace {

// ASCII texts up to this long are lower-cased on the stack.
constexpr size_t kStackFold = 512;

// Whether text holds query. Cell texts are short, where a plain loop beats
// the library search's calls; long ones take the library search.
bool holds(std::string_view text, std::string_view query) {
  if (query.empty()) return true;
  if (query.size() > text.size()) return false;
  if (text.size() > 64) return text.find(query) != std::string_view::npos;
  const char first = query[0];
  const size_t last = text.size() - query.size();
  for (size_t i = 0; i <= last; ++i) {
    if (text[i] != first) continue;
    size_t k = 1;
    while (k < query.size() && text[i + k] == query[k]) ++k;
    if (k == query.size()) return true;
  }
  return false;
}

// A code that shows every number exactly as the General form does (the
// code "General" itself, which most workbooks give their plain style): its
// numbers are tested through the General form directly.
bool shows_general_form(const NumberFormat& format) {
  if (format.conditional || format.sections.size() != 1) return false;
  const FormatSection& section = format.sections[0];
  return section.tokens.size() == 1 && section.tokens[0].kind == TokenKind::General &&
         section.scale == 0 && section.minus != MinusSign::None;
}

}  // namespace

Matcher::Matcher(std::string_view typed) {
  query_ = query_form(typed);
  has_letters_ = lumacel::has_letters(query_);
  query_ascii_ = is_ascii(query_);
  bool_hits_[0] = text_matches("FALSE");
  bool_hits_[1] = text_matches("TRUE");
  for (uint8_t code = 0; code < ERROR_CODE_COUNT; ++code) {
    error_hits_[code] = text_matches(error_text(static_cast<ErrorCode>(code)));
  }
  general_ = StyleTest{nullptr, could_contain(nullptr, query_), false};
}

void Matcher::set_formats(std::shared_ptr<const FormatTable> formats) {
  formats_ = std::move(formats);
  styles_.clear();
  if (!formats_) return;
  styles_.reserve(formats_->size());
  for (const FormatTableEntry& entry : formats_->entries()) {
    const NumberFormat* format = entry.format.get();
    if (format != nullptr && shows_general_form(*format)) format = nullptr;
    styles_.push_back(StyleTest{format, could_contain(format, query_),
                                format != nullptr && format->has_date_section()});
  }
}

Matcher Matcher::with_formats(std::shared_ptr<const FormatTable> formats) const {
  Matcher copy = *this;
  copy.set_formats(std::move(formats));
  return copy;
}

std::optional<Matcher> Matcher::build(std::string_view typed, const Document& document,
                                      const CancelCheck& cancelled) {
  Matcher matcher(typed);
  matcher.date1904_ = document.date1904();
  matcher.set_formats(document.formats());
  if (matcher.empty() || !document.shared_strings()) return matcher;
  SharedStringPool& pool = document.shared_strings()->pool();
  const Matcher& rules = matcher;
  auto hits = pool.scan(
      [&rules](std::string_view text) -> uint8_t { return rules.text_matches(text) ? 1 : 0; },
      [&rules](std::string_view text, const std::vector<uint32_t>& ends, uint8_t* out) {
        rules.ascii_strings_match(text, ends, out);
      },
      nullptr, cancelled);
  if (hits) {
    matcher.shared_hits_ = std::move(hits).value();
  } else if (hits.error().kind() == ReadError::Kind::Cancelled) {
    return std::nullopt;
  }
  return matcher;
}

bool Matcher::text_matches(std::string_view text) const {
  if (query_.empty()) return true;
  if (is_ascii(text)) {
    // Lower-cased ASCII stays ASCII and keeps its length.
    if (!query_ascii_ || text.size() < query_.size()) return false;
    if (text.size() <= kStackFold) {
      char folded[kStackFold];
      lower_ascii(text, folded);
      return holds(std::string_view(folded, text.size()), query_);
    }
  }
  const std::string folded = fold_case(text);
  return std::string_view(folded).find(query_) != std::string_view::npos;
}

void Matcher::ascii_strings_match(std::string_view text, const std::vector<uint32_t>& ends,
                                  uint8_t* out) const {
  std::memset(out, query_.empty() ? 1 : 0, ends.size());
  // Lower-cased ASCII stays ASCII, so a query that is not cannot match.
  if (query_.empty() || !query_ascii_ || ends.empty()) return;
  std::string folded(text.size(), '\0');
  lower_ascii(text, folded.data());
  const size_t length = std::min<size_t>(folded.size(), ends.back());
  size_t from = 0;
  while (from + query_.size() <= length) {
    const void* found =
        memmem(folded.data() + from, length - from, query_.data(), query_.size());
    if (found == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(found) - folded.data());
    // The string the match starts in: the first whose end lies beyond it
    // (empty strings end where they begin and are passed over).
    const size_t k = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), at) -
                                         ends.begin());
    if (at + query_.size() <= ends[k]) {
      out[k] = 1;
      from = ends[k];  // the rest of that string cannot add anything
    } else {
      from = at + 1;  // the match runs into the next string
    }
  }
}

bool Matcher::number_text_matches(std::string_view shown) const {
  if (!has_letters_) return holds(shown, query_);
  return text_matches(shown);
}

}  // namespace lumacel
