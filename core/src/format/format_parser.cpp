#include "format/format_parser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace lumacel {

namespace {

constexpr size_t kMaxSections = 3;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

uint32_t clamp_count(size_t n) {
  return static_cast<uint32_t>(std::min<size_t>(n, UINT32_MAX));
}

// Length of the character starting at pos: a lead byte and the continuation
// bytes after it (at most four bytes in all). Works on any bytes.
size_t char_length(std::string_view s, size_t pos) {
  size_t len = 1;
  while (len < 4 && pos + len < s.size() &&
         (static_cast<unsigned char>(s[pos + len]) & 0xC0) == 0x80) {
    ++len;
  }
  return len;
}

// ---------------------------------------------------------------------------
// Splitting into sections: ';' outside quotes and brackets ends a section; a
// backslash protects the next character. Sections are views into the code,
// since only the separators are dropped.

std::vector<std::string_view> split_sections(std::string_view code) {
  std::vector<std::string_view> sections;
  bool in_quotes = false, in_brackets = false, escape = false;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (escape) {
      escape = false;
      continue;
    }
    if (c == '"') {
      in_quotes = !in_quotes;
    } else if (in_quotes) {
      continue;
    } else if (c == ';' && !in_brackets) {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
      // Only the first three sections matter; the rest is never examined.
      if (sections.size() == kMaxSections) return sections;
    } else if (c == '[') {
      in_brackets = true;
    } else if (c == ']') {
      in_brackets = false;
    } else if (c == '\\') {
      escape = true;
    }
  }
  sections.push_back(code.substr(start));
  return sections;
}

// ---------------------------------------------------------------------------
// Tokenising one section.

class SectionTokenizer {
 public:
  explicit SectionTokenizer(std::string_view text) : s_(text) {}

  // The section, or nothing when it uses anything outside the subset.
  std::optional<FormatSection> run() {
    while (pos_ < s_.size()) {
      if (!step()) return std::nullopt;
    }
    resolve_minutes();
    if (!check_date_section() || !check_field_widths()) return std::nullopt;
    return std::move(section_);
  }

 private:
  std::vector<FormatToken>& tokens() { return section_.tokens; }

  bool last_is(TokenKind kind) const {
    return !section_.tokens.empty() && section_.tokens.back().kind == kind;
  }

  void add(TokenKind kind, char letter = 0, uint32_t count = 0) {
    FormatToken t;
    t.kind = kind;
    t.letter = letter;
    t.count = count;
    tokens().push_back(std::move(t));
  }

  // Adjacent literal text always merges into one token.
  void add_literal(std::string_view text) {
    if (last_is(TokenKind::Literal)) {
      tokens().back().text.append(text);
      return;
    }
    FormatToken t;
    t.kind = TokenKind::Literal;
    t.text.assign(text);
    tokens().push_back(std::move(t));
  }

  void set_date() { section_.is_date = true; }

  // Handles the character at pos_; false when the section is unsupported.
  bool step() {
    const char c = s_[pos_];
    switch (c) {
      case '"': return quoted_text();
      case '0':
      case '#':
      case '?':
        add(TokenKind::Digit, c);
        has_digit_ = true;
        ++pos_;
        return true;
      case '%':
        add(TokenKind::Percent);
        ++pos_;
        return true;
      case '*':  // fill character: its width is not reproduced
        if (pos_ + 1 >= s_.size()) return false;
        pos_ += 1 + char_length(s_, pos_ + 1);
        return true;
      case ',':
        comma();
        ++pos_;
        return true;
      case '.':
        point();
        return true;
      case '/':  // fractions are not supported
        if (has_digit_) return false;
        add_literal("/");
        ++pos_;
        return true;
      case '@':  // text placeholder
        return false;
      case '[': return bracket();
      case '\\':
        if (pos_ + 1 >= s_.size()) return false;
        add_literal(s_.substr(pos_ + 1, char_length(s_, pos_ + 1)));
        pos_ += 1 + char_length(s_, pos_ + 1);
        return true;
      case '_':  // a space as wide as the next character: one space here
        if (pos_ + 1 >= s_.size()) return false;
        add_literal(" ");
        pos_ += 1 + char_length(s_, pos_ + 1);
        return true;
      default: break;
    }
    if (is_ascii_letter(c)) return letter();
    const size_t len = char_length(s_, pos_);
    add_literal(s_.substr(pos_, len));
    pos_ += len;
    return true;
  }

  bool quoted_text() {
    const size_t close = s_.find('"', pos_ + 1);
    if (close == std::string_view::npos) return false;
    add_literal(s_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return true;
  }

  void comma() {
    const bool after_digit = last_is(TokenKind::Digit);
    const char next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
    if (after_digit && (next == '#' || next == '0' || next == '?')) {
      section_.thousands = true;
    } else if (after_digit) {
      ++section_.scale;
    } else if (last_is(TokenKind::Literal) && section_.scale > 0) {
      ++section_.scale;
    } else {
      add_literal(",");
    }
  }

  void point() {
    if (last_is(TokenKind::Second)) {
      size_t zeros = 0;
      while (pos_ + 1 + zeros < s_.size() && s_[pos_ + 1 + zeros] == '0') ++zeros;
      if (zeros > 0) {
        add(TokenKind::FracSeconds, 0, clamp_count(zeros));
        pos_ += 1 + zeros;
        return;
      }
    }
    add(TokenKind::DecimalPoint);
    ++pos_;
  }

  bool letter() {
    const char c = s_[pos_];
    const char lower = ascii_lower(c);
    switch (lower) {
      case 'a': return am_pm();
      case 'd': return date_run(TokenKind::Day);
      case 'h': return date_run(TokenKind::Hour);
      case 'm': return date_run(TokenKind::Month);
      case 's': return date_run(TokenKind::Second);
      case 'y': return date_run(TokenKind::Year);
      case 'e': return exponent();
      case 'g': return general();
      default: return false;  // any other letter is outside the subset
    }
  }

  bool am_pm() {
    std::array<char, 5> taken{};
    const size_t n = std::min<size_t>(5, s_.size() - pos_);
    for (size_t i = 0; i < n; ++i) taken[i] = ascii_upper(s_[pos_ + i]);
    const std::string_view upper(taken.data(), n);
    if (upper == "AM/PM") {
      add(TokenKind::AmPm);
      set_date();
      pos_ += 5;
      return true;
    }
    if (n >= 3 && upper.substr(0, 3) == "A/P") return false;  // A/P is not supported
    add_literal(s_.substr(pos_, 1));
    ++pos_;
    return true;
  }

  bool date_run(TokenKind kind) {
    const char lower = ascii_lower(s_[pos_]);
    size_t end = pos_;
    while (end < s_.size() && ascii_lower(s_[end]) == lower) ++end;
    add(kind, 0, clamp_count(end - pos_));
    set_date();
    pos_ = end;
    return true;
  }

  bool exponent() {
    if (pos_ + 1 >= s_.size() || !has_digit_) return false;
    const char sign = s_[pos_ + 1];
    if (sign != '+' && sign != '-') return false;
    add(TokenKind::Exponent);
    tokens().back().plus = sign == '+';
    pos_ += 2;
    return true;
  }

  bool general() {
    constexpr std::string_view kWord = "general";
    if (s_.size() - pos_ < kWord.size()) return false;
    for (size_t i = 0; i < kWord.size(); ++i) {
      if (ascii_lower(s_[pos_ + i]) != kWord[i]) return false;
    }
    add(TokenKind::General);
    pos_ += kWord.size();
    return true;
  }

  bool bracket() {
    const size_t close = s_.find(']', pos_ + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view content = s_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    if (content.empty()) return false;
    if (content[0] == '$') {
      // Currency or locale tag: the currency text up to the locale id.
      std::string_view currency = content.substr(1);
      currency = currency.substr(0, currency.find('-'));
      add_literal(currency);
      return true;
    }
    std::string lower(content);
    for (char& ch : lower) ch = ascii_lower(ch);
    if (lower.find_first_not_of("hms") == std::string::npos) {
      if (lower.find_first_not_of(lower[0]) != std::string::npos) return false;  // [hm]
      add(TokenKind::Elapsed, lower[0], clamp_count(content.size()));
      set_date();
      return true;
    }
    static constexpr std::array<std::string_view, 8> kColours = {
        "red", "blue", "cyan", "black", "green", "white", "yellow", "magenta"};
    // Colour tags are accepted and ignored: number text is never coloured.
    if (std::find(kColours.begin(), kColours.end(), lower) != kColours.end()) return true;
    if (lower.size() >= 5 && lower.starts_with("color")) return true;
    return false;  // conditions, [DBNum1] and other keywords
  }

  // A run of m is a minute when an hour precedes it or a second follows it,
  // looking only at the tokens that carry a value.
  void resolve_minutes() {
    std::vector<FormatToken*> list;
    for (auto& t : tokens()) {
      if (t.kind != TokenKind::Literal && t.kind != TokenKind::FracSeconds &&
          t.kind != TokenKind::AmPm) {
        list.push_back(&t);
      }
    }
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->kind != TokenKind::Month) continue;
      const FormatToken* prev = i > 0 ? list[i - 1] : nullptr;
      const FormatToken* next = i + 1 < list.size() ? list[i + 1] : nullptr;
      const bool after_hour =
          prev && (prev->kind == TokenKind::Hour ||
                   (prev->kind == TokenKind::Elapsed && prev->letter == 'h'));
      const bool before_second =
          next && (next->kind == TokenKind::Second ||
                   (next->kind == TokenKind::Elapsed && next->letter == 's'));
      if (after_hour || before_second) list[i]->kind = TokenKind::Minute;
    }
  }

  // A date/time section cannot also hold digit placeholders, % or an exponent.
  bool check_date_section() const {
    if (!section_.is_date) return true;
    for (const auto& t : section_.tokens) {
      if (t.kind == TokenKind::Digit || t.kind == TokenKind::Percent ||
          t.kind == TokenKind::Exponent) {
        return false;
      }
    }
    return true;
  }

  // Fractional-second, elapsed and exponent fields wider than the limit
  // cannot be produced.
  bool check_field_widths() const {
    bool after_exponent = false;
    size_t exponent_digits = 0;
    for (const auto& t : section_.tokens) {
      if ((t.kind == TokenKind::FracSeconds || t.kind == TokenKind::Elapsed) &&
          t.count > kMaxFieldWidth) {
        return false;
      }
      if (t.kind == TokenKind::Exponent) after_exponent = true;
      if (after_exponent && t.kind == TokenKind::Digit) ++exponent_digits;
    }
    return exponent_digits <= kMaxFieldWidth;
  }

  std::string_view s_;
  size_t pos_ = 0;
  bool has_digit_ = false;
  FormatSection section_;
};

}  // namespace

std::optional<NumberFormat> parse_format(std::string_view code) {
  NumberFormat format;
  for (std::string_view text : split_sections(code)) {
    auto section = SectionTokenizer(text).run();
    if (!section) return std::nullopt;
    format.sections.push_back(std::move(*section));
  }
  return format;
}

}  // namespace lumacel
