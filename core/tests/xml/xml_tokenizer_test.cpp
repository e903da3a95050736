#include "xml/xml_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tokenizer_harness.h"
#include "util/utf8.h"

namespace lumacel::xml {
namespace {

using testing::ChunkedSource;
using testing::raw_events;
using testing::Reading;
using testing::transcript;
using Lines = std::vector<std::string>;

TEST(XmlTokenizer, ReportsEveryEventKind) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<!-- a comment with <tags> & ampersands -->"
      "<x:sst xmlns:x=\"urn:x\" count='2'>"
      "<si><t xml:space=\"preserve\">R&amp;D &#x41;</t></si>"
      "<?pi inside?>"
      "<si><t><![CDATA[<b> & ]]]]></t><empty a=\"1\"/><e/></si>"
      "</x:sst>\n";
  EXPECT_EQ(transcript(doc), (Lines{
                                 "start x:sst[ xmlns:x=\"urn:x\" count='2']",
                                 "start si[]",
                                 "start t[ xml:space=\"preserve\"]",
                                 "text R",
                                 "entity amp",
                                 "text D ",
                                 "entity #x41",
                                 "end t",
                                 "end si",
                                 "start si[]",
                                 "start t[]",
                                 "cdata <b> & ]]",
                                 "end t",
                                 "empty empty[ a=\"1\"]",
                                 "empty e[]",
                                 "end si",
                                 "end x:sst",
                                 "end of input",
                             }));
}

TEST(XmlTokenizer, LocalNameDropsThePrefix) {
  EXPECT_EQ(local_name("x:sheet"), "sheet");
  EXPECT_EQ(local_name("sheet"), "sheet");
  EXPECT_EQ(local_name("a:b:c"), "b:c");
}

// Documents whose transcript must not depend on the buffer size or on how
// the source splits its bytes.
std::vector<std::string> refill_documents() {
  const std::string long_text(1000, 'x');
  const std::string euro_run = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += i % 2 ? "\xE2\x82\xAC" : "\xF0\x9F\x98\x80";
    return s;
  }();
  return {
      "<worksheet><sheetData><row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"3\" t=\"s\"><v>1234</v>"
      "</c><c r=\"B1\"><v>-1.5e10</v></c></row></sheetData></worksheet>",
      "<a>" + long_text + "<b>" + long_text + "&lt;" + long_text + "</b></a>",
      "<a><![CDATA[" + long_text + "]]]]>" + long_text + "]]></a>",
      "<a><!--" + long_text + "--->" + long_text + "--></a>",
      "<?pi " + long_text + "?" "?><a>t</a>",
      "<a attr=\"" + long_text + ">\" other='>>>'>text</a>",
      "<a>" + euro_run + "<![CDATA[" + euro_run + "]]></a>",
      "<!DOCTYPE d [<!ENTITY e \"]>\"><!-- ]> --><?p ]>?>]><d>&e;</d>",
      "\xEF\xBB\xBF<?xml version='1.0'?>\n<r>\n  <c  a = \"1\" />\n</r  >\n<!--tail-->\n",
      "<a><b></a>",
      "<a>" + long_text,
      "<a>x</a><b/>",
  };
}

TEST(XmlTokenizer, TranscriptDoesNotDependOnRefills) {
  for (const std::string& doc : refill_documents()) {
    const Lines expected = transcript(doc);
    for (size_t buffer : {16, 17, 31, 100, 4096}) {
      for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, SIZE_MAX}) {
        EXPECT_EQ(transcript(doc, {buffer, chunk}), expected)
            << "buffer " << buffer << " chunk " << chunk << " doc " << doc.substr(0, 60);
      }
    }
  }
}

TEST(XmlTokenizer, SplitsLongTextOnlyBetweenUtf8Sequences) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += i % 3 ? "\xC3\xA9" : "\xF0\x9F\x98\x80";
  const std::string doc = "<a>" + text + "<![CDATA[" + text + "]]></a>";
  for (size_t chunk : {size_t{1}, size_t{5}, SIZE_MAX}) {
    size_t pieces = 0;
    for (const auto& e : raw_events(doc, {16, chunk})) {
      if (e.type != EventType::Text && e.type != EventType::CData) continue;
      ++pieces;
      EXPECT_TRUE(is_valid_utf8(e.value)) << "chunk " << chunk;
    }
    EXPECT_GT(pieces, 10u);
  }
}

TEST(XmlTokenizer, KeepsGreaterThanInsideAttributeValues) {
  EXPECT_EQ(transcript("<a x=\"1>2\" y='3>4' z='\">'/>"),
            (Lines{"empty a[ x=\"1>2\" y='3>4' z='\">']", "end of input"}));
  EXPECT_EQ(transcript("<a x=\"/>\">t</a>"),
            (Lines{"start a[ x=\"/>\"]", "text t", "end a", "end of input"}));
}

TEST(XmlTokenizer, SkipsDoctypeWithoutExpandingEntities) {
  // Shaped like the "billion laughs" shared-string part of a real workbook.
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<!DOCTYPE foo[\n<!ENTITY a0 \"aaaaaaaaa\">\n";
  for (int i = 1; i <= 9; ++i) {
    const std::string prev = "&a" + std::to_string(i - 1) + ";";
    doc += "<!ENTITY a" + std::to_string(i) + " \"" + prev + prev + prev + prev + "\">\n";
  }
  doc += "]>\n<sst><si><t>test123";
  for (int i = 0; i < 1000; ++i) doc += "&a9;";
  doc += "</t></si></sst>";
  size_t refs = 0;
  size_t text_bytes = 0;
  for (const auto& e : raw_events(doc, {64, SIZE_MAX})) {
    if (e.type == EventType::EntityRef) {
      EXPECT_EQ(e.value, "a9");
      ++refs;
    }
    if (e.type == EventType::Text) text_bytes += e.value.size();
    EXPECT_NE(e.type, EventType::Error) << e.value;
  }
  EXPECT_EQ(refs, 1000u);
  EXPECT_EQ(text_bytes, 7u);
}

TEST(XmlTokenizer, SkipsTextOutsideTheRootElement) {
  EXPECT_EQ(transcript("\xEF\xBB\xBF junk & more <r>x</r> trailing &"),
            (Lines{"start r[]", "text x", "end r", "end of input"}));
  EXPECT_EQ(transcript(""), Lines{"end of input"});
  EXPECT_EQ(transcript("  \n<!-- only a comment -->"), Lines{"end of input"});
}

struct ErrorCase {
  const char* document;
  const char* error;
};

TEST(XmlTokenizer, RefusesMalformedDocuments) {
  const ErrorCase cases[] = {
      {"<a><b></a>", "mismatched end tag </a> at byte 6"},
      {"<a></b>", "mismatched end tag </b> at byte 3"},
      {"<a></a >x</b>", "end tag </b> without start tag at byte 9"},
      {"<a><b>", "end of input inside element <b> at byte 6"},
      {"<a>text", "end of input inside element <a> at byte 7"},
      {"<a/><b/>", "element after the root element at byte 4"},
      {"<a></a><b>", "element after the root element at byte 7"},
      {"<a", "unterminated tag at byte 0"},
      {"<a x='>", "unterminated tag at byte 0"},
      {"<a></a", "unterminated end tag at byte 3"},
      {"<a></a b>", "malformed end tag at byte 3"},
      {"<a></ a>", "invalid element name at byte 3"},
      {"< a>", "invalid element name at byte 0"},
      {"<>", "invalid element name at byte 0"},
      {"<a>&amp", "unterminated entity reference at byte 3"},
      {"<a>&am p;</a>", "unterminated entity reference at byte 3"},
      {"<a><!-- x -></a>", "unterminated comment at byte 3"},
      {"<a><!--></a>", "unterminated comment at byte 3"},
      {"<a><![CDATA[x]]</a>", "unterminated CDATA section at byte 3"},
      {"<?xml version='1.0'", "unterminated processing instruction at byte 0"},
      {"<!DOCTYPE a [ <!ENTITY b 'c'> ", "unterminated DOCTYPE at byte 0"},
      {"<!ELEMENT a ANY>", "invalid markup at byte 0"},
      {"<a><!-", "invalid markup at byte 3"},
  };
  for (const auto& c : cases) {
    for (size_t buffer : {16, 4096}) {
      const Lines lines = transcript(c.document, {buffer, 1});
      EXPECT_EQ(lines.back(), std::string("error: ") + c.error)
          << c.document << " buffer " << buffer;
    }
  }
}

TEST(XmlTokenizer, ErrorNamesAreReadableAndShort) {
  const std::string long_name(500, 'n');
  EXPECT_EQ(transcript("<a></" + long_name + ">").back(),
            "error: mismatched end tag </" + std::string(64, 'n') + "...> at byte 3");
  EXPECT_EQ(transcript("<a></\xFF>").back(),
            "error: mismatched end tag </\xEF\xBF\xBD> at byte 3");
}

TEST(XmlTokenizer, ResultIsStickyAfterTheEnd) {
  for (const char* doc : {"<a/>", "<a>"}) {
    MemorySource source(doc);
    Tokenizer tokenizer(source, 64);
    Event event;
    EventType last = tokenizer.next(event);
    while (last != EventType::EndOfInput && last != EventType::Error) last = tokenizer.next(event);
    const std::string error = tokenizer.error();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tokenizer.next(event), last);
      EXPECT_EQ(tokenizer.error(), error);
    }
  }
}

TEST(XmlTokenizer, GrowsForLargeTagsUpToTheBound) {
  const std::string big_value(1 << 20, 'v');
  EXPECT_EQ(transcript("<a x=\"" + big_value + "\"/>", {16, 4096}),
            (Lines{"empty a[ x=\"" + big_value + "\"]", "end of input"}));

  const std::string huge_value(Tokenizer::kMaxTagSize, 'v');
  EXPECT_EQ(transcript("<r><a x=\"" + huge_value + "\"/></r>", {256 << 10, SIZE_MAX}).back(),
            "error: tag larger than 16 MiB at byte 3");
  // A long entity reference is bounded the same way.
  EXPECT_EQ(transcript("<r>&" + huge_value + ";</r>", {8 << 10, SIZE_MAX}).back(),
            "error: tag larger than 16 MiB at byte 3");
}

TEST(XmlTokenizer, BoundsWhatOpenElementsHold) {
  std::string nested;
  for (size_t i = 0; i < Tokenizer::kMaxDepth; ++i) nested += "<a>";
  for (size_t i = 0; i < Tokenizer::kMaxDepth; ++i) nested += "</a>";
  EXPECT_EQ(transcript(nested).back(), "end of input");
  EXPECT_EQ(transcript(nested.insert(3 * Tokenizer::kMaxDepth, "<b/><a>")).back(),
            "error: elements nested deeper than 10000 at byte 30004");

  const std::string long_name(9 << 20, 'n');
  EXPECT_EQ(transcript("<r><" + long_name + "><" + long_name + ">").back(),
            "error: open element names longer than 16 MiB at byte " +
                std::to_string(long_name.size() + 5));
}

TEST(XmlTokenizer, StreamsHugeTextCommentsAndCData) {
  const std::string huge(Tokenizer::kMaxTagSize + 100, 'h');
  for (const std::string& doc : {"<!--" + huge + "--><r/>", "<r><![CDATA[" + huge + "]]></r>",
                                "<r>" + huge + "</r>", "<?p " + huge + "?><r/>"}) {
    EXPECT_EQ(transcript(doc, {8 << 10, SIZE_MAX}).back(), "end of input");
  }
}

TEST(XmlTokenizer, PassesSourceErrorsThrough) {
  const std::string doc = "<a><b>some text</b></a>";
  for (size_t fail_after : {0, 5, 12}) {
    ChunkedSource source(doc, 2, fail_after, "crc mismatch");
    Tokenizer tokenizer(source, 16);
    Event event;
    EventType type;
    do {
      type = tokenizer.next(event);
    } while (type != EventType::Error && type != EventType::EndOfInput);
    EXPECT_EQ(type, EventType::Error);
    EXPECT_EQ(tokenizer.error(), "crc mismatch");
  }
}

TEST(XmlTokenizer, CountsConsumedBytes) {
  const std::string doc = "<a x='1'>hello</a>";
  MemorySource source(doc);
  Tokenizer tokenizer(source, 16);
  Event event;
  std::vector<uint64_t> offsets;
  while (tokenizer.next(event) != EventType::EndOfInput) offsets.push_back(tokenizer.offset());
  EXPECT_EQ(offsets, (std::vector<uint64_t>{9, 14, 18}));
}

}  // namespace
}  // namespace lumacel::xml
