// set_view's sort: the five key classes in both directions, stability, and
// the same order from every workbook form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "query/view_fixture.h"
#include "query/views.h"

namespace lumacel::testing {
namespace {

// The source rows at positions 1 onwards of the sheet's view.
std::vector<uint32_t> view_rows(const Document& document) {
  const auto view = document.view(0);
  if (!view) return {};
  return std::vector<uint32_t>(view->rows.begin() + 1, view->rows.end());
}

ViewSpec sort_by(uint32_t col, bool descending) {
  ViewSpec spec;
  spec.sort = SortBy{col, descending};
  return spec;
}

// Rows 1..10 of one column mixing every key class.
TestGrid mixed_column() {
  return column_of({
      TestCell::shared("banana"),    // 1
      TestCell::num(10),             // 2
      TestCell::error("#N/A"),       // 3
      TestCell::absent(),            // 4
      TestCell::boolean(true),       // 5
      TestCell::inline_text("Apple"),// 6
      TestCell::num(-2.5),           // 7
      TestCell::boolean(false),      // 8
      TestCell::error("#DIV/0!"),    // 9
      TestCell::formula(),           // 10
      TestCell::shared("cherry"),    // 11
  });
}

TEST(ViewSort, KeyClassesInBothDirections) {
  struct Case {
    bool descending;
    std::vector<uint32_t> rows;
  };
  const Case cases[] = {
      // numbers, texts (case-insensitive), FALSE, TRUE, errors by code, blanks
      {false, {7, 2, 6, 1, 11, 8, 5, 9, 3, 4, 10}},
      // errors, TRUE, FALSE, texts, numbers, then blanks still last
      {true, {3, 9, 5, 8, 11, 1, 6, 2, 7, 4, 10}},
  };
  const LoadedBook book = load_book(mixed_column());
  for (const Case& c : cases) {
    const SetViewResult result = set_view(*book.document, 0, sort_by(0, c.descending));
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.shown, 11u);
    EXPECT_EQ(result.of, 11u);
    EXPECT_EQ(view_rows(*book.document), c.rows) << "descending " << c.descending;
    EXPECT_EQ(book.document->view(0)->rows.front(), 0u);
  }
}

TEST(ViewSort, EqualKeysKeepTheirRowOrderInBothDirections) {
  const LoadedBook book = load_book(column_of({
      TestCell::shared("b"), TestCell::num(1), TestCell::shared("A"), TestCell::shared("B"),
      TestCell::num(1), TestCell::inline_text("a"), TestCell::absent(), TestCell::num(0),
      TestCell::boolean(true), TestCell::absent(), TestCell::boolean(true)}));
  EXPECT_EQ((set_view(*book.document, 0, sort_by(0, false)), view_rows(*book.document)),
            (std::vector<uint32_t>{8, 2, 5, 3, 6, 1, 4, 9, 11, 7, 10}));
  EXPECT_EQ((set_view(*book.document, 0, sort_by(0, true)), view_rows(*book.document)),
            (std::vector<uint32_t>{9, 11, 1, 4, 3, 6, 2, 5, 8, 7, 10}));
}

TEST(ViewSort, NumbersFollowTheTotalOrder) {
  const LoadedBook book = load_book(column_of({TestCell::num(3), TestCell::num(-0.0),
                                               TestCell::num(-1e308), TestCell::num(1e300),
                                               TestCell::num(0), TestCell::num(-1e-300)}));
  set_view(*book.document, 0, sort_by(0, false));
  EXPECT_EQ(view_rows(*book.document), (std::vector<uint32_t>{3, 6, 2, 5, 1, 4}));
}

TEST(ViewSort, TextsCompareLowerCasedByteByByte) {
  // A prefix sorts before the longer text; long texts that share their first
  // bytes are told apart further on; "É" lower-cases to a byte above "z".
  const LoadedBook book = load_book(column_of({
      TestCell::shared("abcdefghijZ"), TestCell::shared("ÉTÉ"), TestCell::inline_text("abcdefghij"),
      TestCell::shared("ABCDEFGHIJa"), TestCell::shared("zebra"), TestCell::shared("")}));
  set_view(*book.document, 0, sort_by(0, false));
  EXPECT_EQ(view_rows(*book.document), (std::vector<uint32_t>{6, 3, 4, 1, 5, 2}));
}

// Many texts alike for 8, 16 or more than 64 bytes, prefixes of one
// another, equal but for case: the order is the lower-cased byte order, equal
// texts in row order, in both directions.
TEST(ViewSort, TextsAlikeForLongSortLikeAPlainComparison) {
  std::vector<TestCell> cells;
  std::vector<std::string> lowered;
  uint64_t state = 99;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  const std::string stems[] = {"", "abcdefgh", "abcdefghabcdefgh", std::string(70, 'a')};
  for (int i = 0; i < 1500; ++i) {
    std::string text = stems[next() % 4];
    const uint32_t tail = 1 + next() % 12;
    for (uint32_t k = 0; k < tail; ++k) text += "abAB"[next() % 4];
    std::string low = text;
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lowered.push_back(low);
    cells.push_back(i % 3 == 0 ? TestCell::inline_text(text) : TestCell::shared(text));
  }
  const LoadedBook book = load_book(column_of(cells));
  for (const bool descending : {false, true}) {
    std::vector<uint32_t> expected(lowered.size());
    for (uint32_t r = 0; r < expected.size(); ++r) expected[r] = r + 1;
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return descending ? lowered[b - 1] < lowered[a - 1] : lowered[a - 1] < lowered[b - 1];
    });
    set_view(*book.document, 0, sort_by(0, descending));
    ASSERT_EQ(view_rows(*book.document), expected) << "descending " << descending;
  }
}

// Enough distinct texts that several workers read them, each a run of
// shared strings or sheet strings: whatever the number of workers, every
// text is read and the order is the plain one.
TEST(ViewSort, TextsReadByManyWorkersSortLikeOneWorker) {
  std::vector<TestCell> cells;
  std::vector<std::string> lowered;
  for (uint32_t i = 0; i < 150000; ++i) {
    const uint32_t n = (i * 7919u) % 150000u;
    std::string text = (i % 2 ? "Row " : "row ") + std::to_string(n) + (i % 5 ? "" : " É");
    std::string low = "row " + std::to_string(n) + (i % 5 ? "" : " é");
    lowered.push_back(low);
    cells.push_back(i % 3 == 0 ? TestCell::inline_text(text) : TestCell::shared(text));
  }
  const LoadedBook book = load_book(column_of(cells));
  std::vector<uint32_t> expected(lowered.size());
  for (uint32_t r = 0; r < expected.size(); ++r) expected[r] = r + 1;
  std::stable_sort(expected.begin(), expected.end(),
                   [&](uint32_t a, uint32_t b) { return lowered[a - 1] < lowered[b - 1]; });
  for (const unsigned workers : {1u, 3u}) {
    QueryOptions options;
    options.workers = workers;
    set_view(*book.document, 0, sort_by(0, false), options);
    ASSERT_EQ(view_rows(*book.document), expected) << workers << " workers";
  }
}

// A text ending in zero bytes sorts after the same text without them, as
// byte order has it (a binary workbook can hold such texts).
TEST(ViewSort, TrailingZeroBytesSortAfterTheShorterText) {
  using namespace std::string_literals;
  const LoadedBook book = load_book(
      column_of({TestCell::shared("ab\0\0"s), TestCell::shared("ab"), TestCell::shared("ab\0"s),
                 TestCell::shared("abcdefgh\0"s), TestCell::shared("abcdefgh"),
                 TestCell::shared("ab\0"s)}),
      BookForm::Xlsb);
  set_view(*book.document, 0, sort_by(0, false));
  EXPECT_EQ(view_rows(*book.document), (std::vector<uint32_t>{2, 3, 6, 1, 5, 4}));
}

TEST(ViewSort, EveryWorkbookFormSortsAlike) {
  const TestGrid grid = column_of({TestCell::shared("pear"), TestCell::num(2),
                                   TestCell::boolean(true), TestCell::shared("Apple"),
                                   TestCell::absent(), TestCell::num(-1),
                                   TestCell::error("#REF!")});
  for (const BookForm form : {BookForm::Xlsx, BookForm::Xlsb, BookForm::Xls}) {
    const LoadedBook book = load_book(grid, form);
    set_view(*book.document, 0, sort_by(0, false));
    EXPECT_EQ(view_rows(*book.document), (std::vector<uint32_t>{6, 2, 4, 1, 3, 7, 5}))
        << "form " << static_cast<int>(form);
    set_view(*book.document, 0, sort_by(0, true));
    EXPECT_EQ(view_rows(*book.document), (std::vector<uint32_t>{7, 3, 1, 4, 2, 6, 5}))
        << "form " << static_cast<int>(form);
  }
}

TEST(ViewSort, SortsTheRowsTheFiltersKeep) {
  TestGrid grid = {{TestCell::shared("Name"), TestCell::shared("Score")}};
  const char* names[] = {"ann", "bob", "cy", "dee", "eve"};
  const double scores[] = {5, 9, 1, 7, 3};
  for (int i = 0; i < 5; ++i) grid.push_back({TestCell::shared(names[i]), TestCell::num(scores[i])});
  const LoadedBook book = load_book(grid);
  ViewSpec spec = sort_by(1, true);
  spec.filters.push_back(ColumnFilter{0, std::nullopt, std::nullopt,
                                      std::vector<std::string>{"bob", "eve"}});
  const SetViewResult result = set_view(*book.document, 0, spec);
  EXPECT_EQ(result.shown, 3u);
  EXPECT_EQ(result.of, 5u);
  EXPECT_EQ(view_rows(*book.document), (std::vector<uint32_t>{4, 1, 3}));
}

}  // namespace
}  // namespace lumacel::testing
