#include "query/text_pattern.h"

#include "query/text_fold.h"

namespace lumacel {

namespace {

// ASCII texts up to this long are lower-cased without allocating.
constexpr size_t kStackText = 256;

bool is_continuation(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// Byte length of the code point starting at pos (at least 1).
size_t code_point_length(std::string_view text, size_t pos) {
  size_t end = pos + 1;
  while (end < text.size() && is_continuation(text[end])) ++end;
  return end - pos;
}

// The byte position count code points before end, or npos when the text
// has fewer.
size_t back_code_points(std::string_view text, size_t end, uint32_t count) {
  size_t pos = end;
  for (uint32_t i = 0; i < count; ++i) {
    if (pos == 0) return std::string_view::npos;
    --pos;
    while (pos > 0 && is_continuation(text[pos])) --pos;
  }
  return pos;
}

}  // namespace

TextPattern::TextPattern(std::string_view typed) {
  const std::string lowered = fold_case(trim_unicode_space(typed));

  // Read code point by code point into pieces split at each "*" run.
  std::vector<Piece> pieces(1);
  const auto add_literal = [&](std::string_view bytes) {
    Piece& piece = pieces.back();
    if (piece.steps.empty() || piece.steps.back().any != 0) piece.steps.emplace_back();
    piece.steps.back().literal.append(bytes);
    ++piece.code_points;
  };
  const auto add_any = [&] {
    Piece& piece = pieces.back();
    if (piece.steps.empty() || !piece.steps.back().literal.empty()) piece.steps.emplace_back();
    ++piece.steps.back().any;
    ++piece.code_points;
  };
  bool star_before = false;
  for (size_t pos = 0; pos < lowered.size();) {
    const size_t length = code_point_length(lowered, pos);
    const std::string_view ch(lowered.data() + pos, length);
    pos += length;
    if (ch == "~") {
      if (pos < lowered.size()) {
        const size_t next = code_point_length(lowered, pos);
        add_literal(std::string_view(lowered.data() + pos, next));
        pos += next;
      } else {
        add_literal(ch);
      }
    } else if (ch == "*") {
      wildcard_ = true;
      if (!star_before) pieces.emplace_back();
      star_before = true;
      continue;
    } else if (ch == "?") {
      wildcard_ = true;
      add_any();
    } else {
      add_literal(ch);
    }
    star_before = false;
  }

  if (wildcard_) {
    pieces_ = std::move(pieces);
    return;
  }
  // A literal: the escapes resolved, which is the one piece's single step.
  if (!pieces.front().steps.empty()) literal_ = std::move(pieces.front().steps.front().literal);
}

size_t TextPattern::match_at(const Piece& piece, std::string_view text, size_t pos) {
  for (const Piece::Step& step : piece.steps) {
    if (!step.literal.empty()) {
      if (text.substr(pos, step.literal.size()) != step.literal) return std::string_view::npos;
      pos += step.literal.size();
      continue;
    }
    for (uint32_t i = 0; i < step.any; ++i) {
      if (pos >= text.size()) return std::string_view::npos;
      pos += code_point_length(text, pos);
    }
  }
  return pos;
}

size_t TextPattern::find_from(const Piece& piece, std::string_view text, size_t pos) {
  if (piece.steps.empty()) return pos;
  const std::string_view lead = piece.steps.front().literal;
  while (pos <= text.size()) {
    if (!lead.empty()) {
      // Jump straight to the next place the piece's first bytes occur.
      pos = text.find(lead, pos);
      if (pos == std::string_view::npos) return pos;
    }
    const size_t end = match_at(piece, text, pos);
    if (end != std::string_view::npos) return end;
    if (pos == text.size()) break;
    pos += code_point_length(text, pos);
  }
  return std::string_view::npos;
}

bool TextPattern::matches_lowered(std::string_view text) const {
  if (!wildcard_) return text.find(literal_) != std::string_view::npos;

  // A wildcard pattern has a piece before its first "*" and one after its
  // last: the first must match at the start and the last at the end. Every
  // piece covers a fixed number of code points, so placing each middle piece
  // at its leftmost match also ends it as early as possible, which leaves
  // the most room for the rest: greedy placement finds a match when there is
  // one.
  const Piece& first = pieces_.front();
  if (pieces_.size() == 1) return match_at(first, text, 0) == text.size();
  size_t pos = match_at(first, text, 0);
  if (pos == std::string_view::npos) return false;
  const Piece& last = pieces_.back();
  const size_t last_start = back_code_points(text, text.size(), last.code_points);
  if (last_start == std::string_view::npos || last_start < pos) return false;
  if (match_at(last, text, last_start) != text.size()) return false;
  const std::string_view room = text.substr(0, last_start);
  for (size_t i = 1; i + 1 < pieces_.size(); ++i) {
    pos = find_from(pieces_[i], room, pos);
    if (pos == std::string_view::npos) return false;
  }
  return true;
}

bool TextPattern::matches(std::string_view text) const {
  if (matches_everything()) return true;
  if (text.size() <= kStackText && is_ascii(text)) {
    // Lower-cased ASCII keeps its length: fold it on the stack.
    char folded[kStackText];
    lower_ascii(text, folded);
    return matches_lowered(std::string_view(folded, text.size()));
  }
  return matches_lowered(fold_case(text));
}

}  // namespace lumacel
