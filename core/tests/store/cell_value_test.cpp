#include "store/cell_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "store/style_run.h"

namespace lumacel {
namespace {

TEST(ErrorCode, TextTableInCodeOrder) {
  const char* texts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                         "#NAME?", "#NUM!",   "#N/A",    "#GETTING_DATA"};
  for (uint8_t code = 0; code < ERROR_CODE_COUNT; ++code) {
    EXPECT_EQ(error_text(static_cast<ErrorCode>(code)), texts[code]);
    EXPECT_EQ(error_code_from_text(texts[code]), static_cast<ErrorCode>(code));
  }
  EXPECT_EQ(error_text(ErrorCode::NA), "#N/A");
  EXPECT_EQ(error_text(static_cast<ErrorCode>(8)), "");
  EXPECT_EQ(error_code_from_text("#n/a"), std::nullopt);
  EXPECT_EQ(error_code_from_text(""), std::nullopt);
}

TEST(CellValue, TagAndValueWordForEveryKind) {
  struct Case {
    CellValue value;
    CellTag tag;
    uint64_t word;
  };
  const Case cases[] = {
      {CellValue::empty(), CellTag::Empty, 0},
      {CellValue::number(1.5), CellTag::Number, std::bit_cast<uint64_t>(1.5)},
      {CellValue::number(-0.0), CellTag::Number, 0x8000000000000000ULL},
      {CellValue::shared_string(0xFFFFFFFF), CellTag::SharedString, 0xFFFFFFFFULL},
      {CellValue::pooled_string(7), CellTag::PooledString, 7},
      {CellValue::boolean(true), CellTag::Bool, 1},
      {CellValue::boolean(false), CellTag::Bool, 0},
      {CellValue::error(ErrorCode::GettingData), CellTag::Error, 7},
      {CellValue::not_cached(), CellTag::NotCached, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.tag(), c.tag);
    EXPECT_EQ(c.value.word(), c.word);
  }
  EXPECT_EQ(CellValue::number(2.25).number_value(), 2.25);
  EXPECT_EQ(CellValue::shared_string(42).string_index(), 42u);
  EXPECT_TRUE(CellValue::boolean(true).bool_value());
  EXPECT_EQ(CellValue::error(ErrorCode::Ref).error_code(), ErrorCode::Ref);
  EXPECT_TRUE(CellValue().is_empty());
  EXPECT_EQ(stored_kind_of(CellTag::NotCached), StoredKind::NotCached);
  EXPECT_EQ(cell_tag_of(StoredKind::Number), CellTag::Number);
}

TEST(CellValue, EqualityComparesPayloadBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(CellValue::number(nan), CellValue::number(nan));
  EXPECT_NE(CellValue::number(0.0), CellValue::number(-0.0));
  EXPECT_NE(CellValue::shared_string(1), CellValue::pooled_string(1));
}

TEST(StyleRun, PacksStartStyleAndKindInEightBytes) {
  const StyleRun run(0x89ABCDEF, 0xFEDC, StoredKind::NotCached);
  EXPECT_EQ(run.bits(), 0x0005FEDC89ABCDEFULL);
  EXPECT_EQ(run.start(), 0x89ABCDEFu);
  EXPECT_EQ(run.style(), 0xFEDC);
  EXPECT_EQ(run.kind(), StoredKind::NotCached);
  EXPECT_TRUE(run.continues(0xFEDC, StoredKind::NotCached));
  EXPECT_FALSE(run.continues(0xFEDC, StoredKind::Error));
  EXPECT_FALSE(run.continues(0xFEDD, StoredKind::NotCached));
}

}  // namespace
}  // namespace lumacel
