// The shared-string table and its CONTINUE records, which may split the
// table anywhere: between strings, inside a string's characters (where the
// next record restarts with an option byte that may switch between 8-bit
// and 16-bit characters), inside formatting runs and extended data.
#include <gtest/gtest.h>

#include "xls/workbook_globals.h"
#include "xls_test_util.h"

namespace lumacel::testing {
namespace {

using Strings = std::vector<std::string>;

std::vector<std::span<const uint8_t>> spans(const std::vector<std::string>& pieces) {
  std::vector<std::span<const uint8_t>> out;
  for (const std::string& piece : pieces) {
    out.emplace_back(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
  }
  return out;
}

Strings read(const std::vector<std::string>& pieces) {
  return xls::read_shared_strings(spans(pieces));
}

std::string counts(uint32_t n) { return le32(n) + le32(n); }

TEST(XlsSharedStrings, SplitsAnywhere) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    Strings expected;
  };
  const std::string u8 = std::string("\x00", 1);
  const std::string u16 = "\x01";
  const Case cases[] = {
      {"between strings",
       {counts(2) + unicode_string_8("ab"), unicode_string_8("cd")},
       {"ab", "cd"}},
      {"inside 8-bit characters, going on 8-bit",
       {counts(1) + le16(4) + u8 + "ab", u8 + "cd"},
       {"abcd"}},
      {"inside 8-bit characters, going on 16-bit",
       {counts(2) + le16(3) + u8 + "a", u16 + le16(u'\u4e2d') + le16(u'\u6587'),
        },
       {"a\u4e2d\u6587"}},
      {"inside 16-bit characters, going on 8-bit",
       {counts(2) + le16(3) + u16 + le16(u'\u00e9'), u8 + "xy" + unicode_string_8("z")},
       {"\u00e9xy", "z"}},
      {"right after the header",
       {counts(1) + le16(2) + u8, u16 + le16(u'\u00df') + le16(u'!')},
       {"\u00df!"}},
      {"inside the header",
       {counts(1) + std::string("\x02", 1), std::string("\x00", 1) + u8 + "hi"},
       {"hi"}},
      {"inside formatting runs",
       {counts(2) + le16(2) + "\x08" + le16(2) + "ab" + le32(0) + le16(1),
        le16(0) + unicode_string_8("next")},
       {"ab", "next"}},
      {"inside extended data",
       {counts(2) + le16(1) + "\x04" + le32(6) + "a" + "\x01\x02\x03",
        "\x04\x05\x06" + unicode_string_8("next")},
       {"a", "next"}},
      {"an empty CONTINUE in the middle",
       {counts(1) + le16(3) + u8 + "a", "", u8 + "bc"},
       {"abc"}},
      {"a surrogate pair",
       {counts(1) + le16(2) + u16 + le16(0xD83D) + le16(0xDE00)},
       {"\U0001F600"}},
      {"an unpaired surrogate",
       {counts(1) + le16(1) + u16 + le16(0xD83D)},
       {"\uFFFD"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.pieces), c.expected) << c.what;
}

TEST(XlsSharedStrings, DeclaredCountBeyondTheDataIsNotTrusted) {
  // Claims four billion strings but holds one, then one cut short.
  EXPECT_EQ(read({le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + unicode_string_8("only") + le16(5) +
                  std::string("\x00", 1) + "ab"}),
            (Strings{"only"}));
  EXPECT_EQ(read({"\x01\x00"}), Strings{});
}

TEST(XlsSharedStrings, CellsReferToTheTable) {
  const std::string sst = biff_record(0x00FC, counts(3) + unicode_string_8("zero") +
                                                  le16(4) + std::string(1, '\0') + "on") +
                          biff_record(0x003C, std::string("\x00", 1) + "e!" +
                                                  unicode_string_16(u"\u4e8c")) +
                          biff_record(0x00FF, le16(8) + std::string(8, '\0'));  // EXTSST
  const std::string cells = label_sst_record(0, 0, 0, 2) + label_sst_record(0, 1, 0, 1) +
                            label_sst_record(0, 2, 0, 0) + label_sst_record(0, 3, 0, 7);
  EXPECT_EQ(sheet_cells(cells, sst),
            (std::vector<std::string>{"0,0 s \u4e8c", "0,1 s one!", "0,2 s zero", "0,3 s "}));
}

}  // namespace
}  // namespace lumacel::testing
