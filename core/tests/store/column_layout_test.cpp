#include "store/column_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"

namespace lumacel {
namespace {

constexpr uint32_t kLastCol = 16'383;

struct Record {
  uint32_t first, last;
  bool hidden, has_width;
  float width;
};

// Widths as "first-last:width" for readable failures.
std::string widths_of(const ColumnLayout& layout) {
  std::string out;
  for (const ColumnWidth& w : layout.widths()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(w.first) + "-" + std::to_string(w.last) + ":" +
           std::to_string(static_cast<int>(w.width));
  }
  return out;
}

TEST(ColumnLayout, LaterWidthsReplaceEarlierOnesOverTheirOverlap) {
  struct Case {
    const char* name;
    std::vector<Record> records;
    std::string widths;
  };
  const std::vector<Case> cases = {
      {"disjoint, out of order", {{5, 6, false, true, 2}, {0, 1, false, true, 1}}, "0-1:1 5-6:2"},
      {"the same range twice", {{2, 4, false, true, 1}, {2, 4, false, true, 9}}, "2-4:9"},
      {"inside an earlier one", {{0, 9, false, true, 1}, {3, 4, false, true, 5}},
       "0-2:1 3-4:5 5-9:1"},
      {"over the start", {{3, 9, false, true, 1}, {0, 4, false, true, 5}}, "0-4:5 5-9:1"},
      {"over the end", {{0, 5, false, true, 1}, {4, 9, false, true, 5}}, "0-3:1 4-9:5"},
      {"covering several", {{0, 1, false, true, 1}, {3, 3, false, true, 2}, {5, 8, false, true, 3},
                            {1, 6, false, true, 7}},
       "0-0:1 1-6:7 7-8:3"},
      {"backwards or past the sheet", {{5, 3, false, true, 1}, {kLastCol + 1, kLastCol + 9, false, true, 2}},
       ""},
      {"clipped at the last column", {{kLastCol - 1, 0xFFFFFFFF, false, true, 4}},
       "16382-16383:4"},
      {"hidden without a width", {{0, 3, true, false, 7}}, ""},
  };
  for (const Case& c : cases) {
    ColumnLayoutBuilder builder;
    for (const Record& r : c.records) builder.add(r.first, r.last, r.hidden, r.has_width, r.width, kLastCol);
    EXPECT_EQ(widths_of(*builder.build()), c.widths) << c.name;
  }
}

TEST(ColumnLayout, HiddenColumnsAreASortedSetWhateverTheRecordOrder) {
  ColumnLayoutBuilder builder;
  builder.add(70, 72, true, false, 0, kLastCol);
  builder.add(3, 3, true, true, 5, kLastCol);
  builder.add(60, 71, true, false, 0, kLastCol);  // overlaps, crosses a 64-column word
  builder.add(1, 1, false, true, 5, kLastCol);    // a width only
  const auto layout = builder.build();
  std::vector<uint32_t> expected{3};
  for (uint32_t c = 60; c <= 72; ++c) expected.push_back(c);
  EXPECT_EQ(layout->hidden(), expected);
  EXPECT_TRUE(layout->is_hidden(63));
  EXPECT_TRUE(layout->is_hidden(64));
  EXPECT_FALSE(layout->is_hidden(1));
  EXPECT_FALSE(layout->is_hidden(73));
  EXPECT_FALSE(layout->is_hidden(kLastCol + 5));
}

TEST(ColumnLayout, MillionsOfSheetWideRecordsStayOneEntryPerColumn) {
  ColumnLayoutBuilder builder;
  for (int i = 0; i < 2'000'000; ++i) builder.add(0, 0xFFFFFFFF, true, true, 3.0f, kLastCol);
  const auto layout = builder.build();
  EXPECT_EQ(layout->hidden().size(), kLastCol + 1);
  EXPECT_EQ(layout->hidden().back(), kLastCol);
  EXPECT_EQ(widths_of(*layout), "0-16383:3");
}

TEST(ColumnLayout, ChangedOnlyWhenSomethingNewArrives) {
  ColumnLayoutBuilder builder;
  EXPECT_FALSE(builder.changed());
  builder.add(2, 2, true, false, 0, kLastCol);
  EXPECT_TRUE(builder.changed());
  builder.build();
  EXPECT_FALSE(builder.changed());
  builder.add(2, 2, true, false, 0, kLastCol);  // already hidden
  EXPECT_FALSE(builder.changed());
}

TEST(ColumnLayout, TheWriterHandsTheLayoutToTheStoreAtFlushAndFinish) {
  SheetState state;
  SheetWriter writer(state);
  writer.add_column_info(4, 4, true, true, 12.5f);
  EXPECT_TRUE(state.read_store()->hidden_cols().empty());  // not before the next flush
  writer.flush();
  EXPECT_EQ(state.read_store()->hidden_cols(), (std::vector<uint32_t>{4}));
  EXPECT_TRUE(state.read_store()->is_col_hidden(4));

  writer.add_column_info(1, 1, true, false, 0);
  writer.finish();
  EXPECT_EQ(state.read_store()->hidden_cols(), (std::vector<uint32_t>{1, 4}));
  ASSERT_EQ(state.read_store()->col_widths().size(), 1u);
  EXPECT_EQ(state.read_store()->col_widths()[0].width, 12.5f);
}

}  // namespace
}  // namespace lumacel
