#include "query/text_fold.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace lumacel {

namespace {

// The code point starting at pos, or -1 for a malformed sequence; pos moves
// past it (one byte for a malformed one).
UChar32 next_code_point(std::string_view text, size_t& pos) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  auto i = static_cast<int32_t>(pos);
  UChar32 cp = 0;
  U8_NEXT(bytes, i, length, cp);
  pos = static_cast<size_t>(i);
  return cp;
}

// The code point ending just before end, or -1; end moves before it.
UChar32 previous_code_point(std::string_view text, size_t& end) {
  size_t start = end - 1;
  // Back over up to three continuation bytes to a lead byte.
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  size_t pos = start;
  const UChar32 cp = next_code_point(text, pos);
  if (pos != end) {  // not one well-formed character: one malformed byte
    end -= 1;
    return -1;
  }
  end = start;
  return cp;
}

bool is_space(UChar32 cp) { return cp >= 0 && u_isUWhiteSpace(cp); }

}  // namespace

bool is_ascii(std::string_view text) {
  // Eight bytes at a time: any high bit means a non-ASCII byte.
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  if (text.size() > INT32_MAX) return text;  // no cell text is that long
  size_t begin = 0;
  while (begin < text.size()) {
    size_t next = begin;
    if (!is_space(next_code_point(text, next))) break;
    begin = next;
  }
  size_t end = text.size();
  while (end > begin) {
    size_t previous = end;
    if (!is_space(previous_code_point(text, previous))) break;
    end = previous;
  }
  return text.substr(begin, end - begin);
}

void lower_ascii(std::string_view text, char* out) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = kOnes * 0x80;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    // On the low seven bits of each byte no sum below carries into the next
    // byte; a byte's high bit then says >= 'A' and > 'Z'. Bytes with their
    // own high bit set are no letters here and stay as they are.
    const uint64_t low = word & ~kHigh;
    const uint64_t at_least_a = low + kOnes * (0x80 - 'A');
    const uint64_t beyond_z = low + kOnes * (0x7F - 'Z');
    const uint64_t upper = at_least_a & ~beyond_z & ~word & kHigh;
    word |= upper >> 2;  // 0x80 >> 2 is the 0x20 between the cases
    std::memcpy(out + i, &word, 8);
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
}

void fold_case_into(std::string_view text, std::string& out) {
  out.clear();
  if (is_ascii(text)) {
    out.resize(text.size());
    lower_ascii(text, out.data());
    return;
  }
  if (text.size() > INT32_MAX) {
    out.assign(text);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
  // The root locale: the same mapping whatever the user's language.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  if (U_FAILURE(status)) out.assign(text);
}

std::string fold_case(std::string_view text) {
  std::string out;
  fold_case_into(text, out);
  return out;
}

std::string query_form(std::string_view typed) { return fold_case(trim_unicode_space(typed)); }

bool has_letters(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const UChar32 cp = next_code_point(text, pos);
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return true;
    if (cp >= 0xAA && u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  }
  return false;
}

}  // namespace lumacel
