// Shared strings read from a snapshot of the pool: every index reads what
// the pool itself gives, whatever order the reads come in (the reader keeps
// a few unpacked pages and looks in them first).
#include "query/shared_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shared_strings/pool_fixture.h"

namespace lumacel {
namespace {

TEST(SharedTexts, EveryReadGivesWhatThePoolGives) {
  // Small pages, so reads jump between many more pages than are kept.
  SharedStringPool pool(SharedStringPool::Options{.page_byte_limit = 40, .processors = std::nullopt});
  constexpr uint32_t kCount = 600;
  testing::append_range(pool, 0, kCount - 1);
  testing::append_strings(pool, {std::string("bad \xFF byte")});  // read with a replacement
  const auto pages = std::make_shared<const SharedTexts::Pages>(pool.snapshot());
  ASSERT_GT(pages->size(), 20u);

  std::mt19937 random(3);
  std::vector<uint32_t> reads;
  for (uint32_t i = 0; i < kCount + 3; ++i) reads.push_back(i);          // in order, past the end
  for (uint32_t i = kCount + 3; i-- > 0;) reads.push_back(i);            // backwards
  for (uint32_t i = 0; i < kCount; ++i) reads.push_back(i % 2 ? i : kCount - 1 - i);  // far apart
  for (int i = 0; i < 3000; ++i) reads.push_back(random() % (kCount + 10));
  SharedTexts texts(pages);
  for (const uint32_t index : reads) {
    const std::optional<std::string> expected = pool.get(index);
    const std::optional<std::string_view> got = texts.get(index);
    ASSERT_EQ(got.has_value(), expected.has_value()) << index;
    if (got) {
      ASSERT_EQ(*got, *expected) << index;
    }
  }
}

}  // namespace
}  // namespace lumacel
