// Documents written in UTF-16: recognised by their first bytes, read as the
// same document in UTF-8 whatever the byte order, the buffer size or the way
// the source splits its bytes; broken surrogates and a cut last unit become
// U+FFFD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tokenizer_harness.h"
#include "xml/utf16_source.h"

namespace lumacel::xml {
namespace {

using testing::Reading;
using testing::transcript;
using Lines = std::vector<std::string>;

// UTF-8 text as UTF-16 bytes in the given order, with a byte-order mark
// first when asked.
std::string utf16(const std::u16string& units, bool big_endian, bool mark) {
  std::string out;
  auto put = [&](char16_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  if (mark) put(0xFEFF);
  for (char16_t unit : units) put(unit);
  return out;
}

TEST(XmlUtf16, DetectsTheByteOrderFromTheFirstBytes) {
  const struct {
    std::string head;
    Utf16Order order;
    size_t mark;
  } cases[] = {
      {"\xFE\xFF\x00<", Utf16Order::BigEndian, 2},
      {"\xFF\xFE<\x00", Utf16Order::LittleEndian, 2},
      {std::string("\x00<\x00?", 4), Utf16Order::BigEndian, 0},
      {std::string("<\x00?\x00", 4), Utf16Order::LittleEndian, 0},
      {"<?xml", Utf16Order::None, 0},
      {"\xEF\xBB\xBF<?xml", Utf16Order::None, 0},  // UTF-8 with its mark
      {"<", Utf16Order::None, 0},                   // too short to tell
      {"", Utf16Order::None, 0},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.head.data());
    const Utf16Start start = detect_utf16({bytes, c.head.size()});
    EXPECT_EQ(start.order, c.order) << c.head.size();
    EXPECT_EQ(start.mark, c.mark) << c.head.size();
  }
}

TEST(XmlUtf16, ReadsAsTheSameDocumentInUtf8) {
  const std::u16string doc =
      u"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>\r\n"
      u"<workbook a=\"\u00e9\"><sheet name=\"\u65e5\u672c \U0001F600\"/><t>R&amp;D</t></workbook>";
  const Lines expected = {
      "start workbook[ a=\"\u00e9\"]",
      "empty sheet[ name=\"\u65e5\u672c \U0001F600\"]",
      "start t[]",
      "text R",
      "entity amp",
      "text D",
      "end t",
      "end workbook",
      "end of input",
  };
  for (bool big_endian : {true, false}) {
    for (bool mark : {true, false}) {
      const std::string bytes = utf16(doc, big_endian, mark);
      // Small buffers and one-byte reads split units, surrogate pairs and
      // the UTF-8 they become at every place.
      for (const Reading reading : {Reading{}, Reading{16, SIZE_MAX}, Reading{16, 1},
                                    Reading{1 << 16, 3}}) {
        EXPECT_EQ(transcript(bytes, reading), expected)
            << "big endian " << big_endian << ", mark " << mark << ", buffer "
            << reading.buffer_size << ", chunk " << reading.chunk;
      }
    }
  }
}

TEST(XmlUtf16, BrokenUnitsBecomeReplacementCharacters) {
  const struct {
    std::u16string text;
    std::string extra;  // raw bytes after the document's units
    std::string shown;
  } cases[] = {
      {u"<t>a\xD800</t>", "", "text a\uFFFD"},         // a high half alone
      {u"<t>\xDC00" "b</t>", "", "text \uFFFDb"},      // a low half alone
      {u"<t>\xD83D\xD83D\xDE00</t>", "", "text \uFFFD\U0001F600"},
  };
  for (const auto& c : cases) {
    const Lines lines = transcript(utf16(c.text, true, true) + c.extra);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.shown);
  }
  // A document cut inside its last unit: the odd byte is U+FFFD after the
  // root element, where text is ignored, and the document still ends well.
  EXPECT_EQ(transcript(utf16(u"<a/>", false, true) + "x"), (Lines{"empty a[]", "end of input"}));
}

TEST(XmlUtf16, Utf8DocumentsAreReadAsTheyStand) {
  // UTF-8 with its byte-order mark passes untouched.
  EXPECT_EQ(transcript("\xEF\xBB\xBF<a>\xC3\xA9</a>"),
            (Lines{"start a[]", "text \xC3\xA9", "end a", "end of input"}));
}

}  // namespace
}  // namespace lumacel::xml
