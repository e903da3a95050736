// find: what matches (texts, numbers through their formats, booleans,
// errors), the hit cap, view positions, hidden rows and columns, being
// overtaken, and the same answers from all three workbook forms.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "query/find.h"
#include "query/matcher.h"
#include "query/text_fold.h"
#include "query_fixture.h"

namespace lumacel {
namespace {

using namespace testing;

std::vector<std::string> refs(const FindResult& result) {
  std::vector<std::string> out;
  for (const CellHit& hit : result.hits) {
    out.push_back(column_letters(hit.col) + std::to_string(hit.row + 1));
  }
  return out;
}

TEST(Matcher, QueryIsTrimmedAndLowerCasedTheUnicodeWay) {
  const struct {
    std::string typed;
    std::string query;
    bool letters;
  } cases[] = {
      {"  ABC  ", "abc", true},
      {"\u00A0Stra\u00DFE\u3000\t", "stra\u00DFe", true},  // no-break and ideographic spaces
      {"\u0130", "i\u0307", true},                          // capital dotted I: two code points
      {"\u1E9E", "\u00DF", true},                           // capital sharp s
      {"1.5", "1.5", false},
      {"e+", "e+", true},
      {"\u00AA", "\u00AA", true},                // the first letter past ASCII
      {"\u0663\u0664", "\u0663\u0664", false},   // Arabic-Indic digits are no letters
      {"\u4E2D", "\u4E2D", true},
      {" \u2003 ", "", false},
  };
  for (const auto& c : cases) {
    const Matcher matcher(c.typed);
    EXPECT_EQ(matcher.query(), c.query) << c.typed;
    EXPECT_EQ(matcher.has_letters(), c.letters) << c.typed;
  }
}

TEST(Matcher, TextMatchesWhenItsLowerCaseHoldsTheQuery) {
  const struct {
    std::string query;
    std::string text;
    bool matches;
  } cases[] = {
      {"abc", "xABCx", true},       {"abc", "ab c", false},
      {"\u00DF", "STRA\u1E9EE", true},  // the capital lower-cases to the query
      {"i\u0307", "\u0130stanbul", true},
      {"\u00E9t\u00E9", "\u00C9T\u00C9", true},
      {"\u00E9", "e\u0301", false},  // no normalisation: a combining accent is another text
      {"straße", "STRASSE", false},  // lower-casing, not folding
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Matcher(c.query).text_matches(c.text), c.matches) << c.query << " in " << c.text;
  }
}

// Every byte value at every place of an eight-byte step and of the tail:
// only A to Z change, to a to z.
TEST(Matcher, LowerAsciiChangesOnlyCapitalLetters) {
  for (size_t place = 0; place < 19; ++place) {
    for (int value = 0; value < 256; ++value) {
      std::string text(19, 'Q');
      text[place] = static_cast<char>(value);
      std::string out(text.size(), '\0');
      lower_ascii(text, out.data());
      std::string expected(19, 'q');
      expected[place] = value >= 'A' && value <= 'Z' ? static_cast<char>(value + 32)
                                                    : static_cast<char>(value);
      ASSERT_EQ(out, expected) << "byte " << value << " at " << place;
    }
  }
}

// The search over a whole run of ASCII strings answers, string by string,
// what text_matches answers: matches running from one string into the next
// do not count, empty strings never match, case does not matter.
TEST(Matcher, AsciiRunsMatchAsEachStringDoes) {
  uint64_t state = 7;
  const auto next = [&state](uint32_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33) % below;
  };
  const std::string letters = "aAbB ";
  const auto word = [&](uint32_t longest) {
    std::string text;
    for (uint32_t n = next(longest + 1); n > 0; --n) text += letters[next(5)];
    return text;
  };
  for (int round = 0; round < 400; ++round) {
    std::string query = word(3);
    if (round % 50 == 0) query = "\u00E9";  // lower-cased ASCII never holds it
    const Matcher matcher(query);
    std::string text;
    std::vector<uint32_t> ends;
    for (uint32_t n = 1 + next(12); n > 0; --n) {
      text += word(6);
      ends.push_back(static_cast<uint32_t>(text.size()));
    }
    std::vector<uint8_t> got(ends.size(), 7);
    matcher.ascii_strings_match(text, ends, got.data());
    for (size_t k = 0; k < ends.size(); ++k) {
      const uint32_t begin = k == 0 ? 0 : ends[k - 1];
      const std::string one = text.substr(begin, ends[k] - begin);
      EXPECT_EQ(got[k], matcher.text_matches(one) ? 1 : 0)
          << "query '" << query << "' string '" << one << "'";
    }
  }
}

// Row 1: texts; row 2: numbers and their formats; row 3: the other kinds.
// Styles: 0 General, 1 "0.00", 2 a format showing 15 as "1,5", 3 a date.
StoreBook kinds_book() {
  StoreBook book({"", "0.00", "0\\,0", "d mmm yyyy"});
  book.text(0, 0, "xABCx").text(0, 1, "abc def").text(0, 2, "ab");
  book.number(1, 0, 1.5).number(1, 1, 21.5).number(1, 2, 1.5, 1).number(1, 3, 15, 2);
  book.number(2, 0, 1e20)
      .set(2, 1, CellValue::boolean(true))
      .set(2, 2, CellValue::error(ErrorCode::NA))
      .set(2, 3, CellValue::not_cached())
      .set(2, 4, CellValue::boolean(false));
  // 2024-01-31 three times (the memo answers the repeats), then 2024-02-01.
  book.number(3, 0, 45322, 3).number(3, 1, 45322, 3).number(3, 2, 45322, 3).number(3, 3, 45323, 3);
  book.finish();
  return book;
}

TEST(Find, MatchesEveryKindAsItIsShown) {
  StoreBook book = kinds_book();
  const struct {
    std::string query;
    std::vector<std::string> hits;
  } cases[] = {
      {" ABC ", {"A1", "B1"}},
      {"1.5", {"A2", "B2", "C2"}},  // 1.5, 21.5 and 1.50, not 1,5
      {"1,5", {"D2"}},
      {"e+", {"A3"}},
      {"true", {"B3"}},
      {"FALSE", {"E3"}},
      {"#n/a", {"C3"}},
      {"jan", {"A4", "B4", "C4"}},
      {"feb 2024", {"D4"}},
      {"zzz", {}},
  };
  for (const auto& c : cases) {
    const FindResult result = find(*book.document, 0, c.query);
    EXPECT_EQ(refs(result), c.hits) << c.query;
    EXPECT_FALSE(result.capped);
    EXPECT_FALSE(result.partial);
    EXPECT_FALSE(result.cancelled);
  }
}

// A style whose code is General itself is searched through the General
// form directly; codes that only contain General are not, and every one
// finds what it shows.
TEST(Find, GeneralCodesFindWhatTheyShow) {
  StoreBook book({"General", "[Red]General", "General\" kg\"", "General;(General)"});
  book.number(0, 0, -1.5).number(0, 1, 1e20).number(0, 2, 0.1 + 0.2).number(0, 3, 47115);
  book.number(1, 0, -1.5, 1).number(1, 1, 12345.68, 1);
  book.number(2, 0, -1.5, 2).number(2, 1, 47115, 2);
  book.number(3, 0, -1.5, 3).number(3, 1, 1e20, 3);
  book.finish();
  const struct {
    std::string query;
    std::vector<std::string> hits;
  } cases[] = {
      {"-1.5", {"A1", "A2", "A3"}},  // (1.5) in the two-section code
      {"(1.5)", {"A4"}},
      {"1e+20", {"B1", "B4"}},
      {"0.3", {"C1"}},
      {"0000", {}},  // 1E+20 shows no run of zeros
      {"45.6", {"B2"}},
      {"115 kg", {"B3"}},
      {"47115", {"D1", "B3"}},
      {"kg", {"A3", "B3"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refs(find(*book.document, 0, c.query)), c.hits) << c.query;
  }
}

TEST(Find, BlankQueryOrUnloadedSheetFindsNothing) {
  StoreBook book = kinds_book();
  for (const auto& [sheet, query] : {std::pair<uint64_t, std::string>{0, "   "},
                                     {0, ""},
                                     {1, "abc"},
                                     {7, "abc"}}) {
    const FindResult result = find(*book.document, sheet, query);
    EXPECT_TRUE(result.hits.empty()) << sheet << " " << query;
    EXPECT_FALSE(result.capped || result.partial || result.cancelled);
  }
}

// Rows 0 to count - 1 of column A hold 7.
StoreBook sevens(uint32_t count) {
  StoreBook book;
  for (uint32_t r = 0; r < count; ++r) book.number(r, 0, 7);
  book.finish();
  return book;
}

TEST(Find, CapsAtTenThousandHitsInSheetOrder) {
  const struct {
    uint32_t matching;
    unsigned workers;
    size_t hits;
    bool capped;
  } cases[] = {
      {9'999, 2, 9'999, false},
      {10'000, 2, 10'000, true},
      {35'000, 3, 10'000, true},  // blocks done out of order still give the first ones
      {35'000, 1, 10'000, true},
  };
  for (const auto& c : cases) {
    StoreBook book = sevens(c.matching);
    const FindResult result = find(*book.document, 0, "7", with_workers(c.workers));
    ASSERT_EQ(result.hits.size(), c.hits) << c.matching;
    EXPECT_EQ(result.capped, c.capped) << c.matching;
    for (uint32_t i = 0; i < result.hits.size(); ++i) {
      ASSERT_EQ(result.hits[i], (CellHit{i, 0}));
    }
  }
}

TEST(Find, AnswersViewPositionsAndDropsRowsTheViewLeavesOut) {
  StoreBook book = sevens(25'000);
  // Rows past the first 10,000 hits are not looked up: the cap comes first.
  book.view({0, 9'999, 20'000, 3, 7});
  const FindResult result = find(*book.document, 0, "7");
  EXPECT_EQ(result.hits, (std::vector<CellHit>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
  EXPECT_TRUE(result.capped);
}

TEST(Find, PassesOverHiddenRowsAndColumnsOnlyWhenTheyAreNotShown) {
  StoreBook book;
  for (uint32_t r = 0; r < 4; ++r) book.number(r, 0, 7).number(r, 1, 7);
  book.hide_row(2).hide_col(1).finish();
  EXPECT_EQ(refs(find(*book.document, 0, "7", showing_hidden(false))),
            (std::vector<std::string>{"A1", "A2", "A4"}));
  EXPECT_EQ(find(*book.document, 0, "7", showing_hidden(true)).hits.size(), 8u);
}

TEST(Find, IsPartialWhileTheSheetLoads) {
  StoreBook book;
  book.number(0, 0, 7).commit();
  const FindResult result = find(*book.document, 0, "7");
  EXPECT_EQ(result.hits.size(), 1u);
  EXPECT_TRUE(result.partial);
}

TEST(Find, ANewerFindOvertakesTheRunningOne) {
  StoreBook book = sevens(30'000);
  Document& document = *book.document;
  FindResult newer;
  std::atomic<bool> overtaken{false};
  QueryOptions options = with_workers(1);
  options.after_block = [&] {
    if (!overtaken.exchange(true)) newer = find(document, 0, "7", with_workers(1));
  };
  const FindResult older = find(document, 0, "7", options);
  EXPECT_TRUE(older.cancelled);
  EXPECT_EQ(older.hits.size(), 10'000u);  // what it had when it stopped: the first block
  EXPECT_FALSE(newer.cancelled);
  EXPECT_TRUE(newer.capped);

  QueryOptions closing = with_workers(1);
  closing.after_block = [&] { document.close(); };
  EXPECT_TRUE(find(document, 0, "7", closing).cancelled);
}

TEST(Find, LegacyAndBinaryWorkbooksAnswerAsXlsxOnes) {
  const struct {
    std::string query;
    std::vector<std::string> hits;
  } cases[] = {
      {"BETA", {"A1"}}, {"a", {"A1", "D1", "B2"}}, {"2.5", {"B1"}}, {"true", {"C1"}},
      {"#N/A", {"D1"}}, {"2024", {"A2"}},
  };
  for (const auto& [bytes, suffix] : same_cells_in_three_forms()) {
    FileBook book(bytes, suffix);
    ASSERT_TRUE(book.document) << suffix;
    for (const auto& c : cases) {
      EXPECT_EQ(refs(find(*book.document, 0, c.query)), c.hits) << suffix << " " << c.query;
    }
  }
}

}  // namespace
}  // namespace lumacel
