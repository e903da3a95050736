#include "store/string_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace lumacel {
namespace {

TEST(StringPool, InterningSharesEqualTextsOnly) {
  StringPool pool;
  const uint32_t a = pool.intern("alpha");
  const uint32_t b = pool.intern("beta");
  const uint32_t empty = pool.intern("");
  EXPECT_EQ(pool.intern("alpha"), a);
  EXPECT_EQ(pool.intern(""), empty);
  EXPECT_EQ(pool.intern(std::string("alpha\0", 6)), 3u);  // a different text
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool.text(b), "beta");
  EXPECT_EQ(pool.text(3), std::string_view("alpha\0", 6));
}

TEST(StringPool, IndexBeyondThePoolReadsAsEmptyText) {
  StringPool pool;
  pool.intern("x");
  EXPECT_TRUE(pool.contains(0));
  EXPECT_FALSE(pool.contains(1));
  EXPECT_EQ(pool.text(1), "");
  EXPECT_EQ(pool.text(0xFFFFFFFF), "");
}

TEST(StringPool, FinishKeepsStringsButForgetsTheTable) {
  StringPool pool;
  const uint32_t first = pool.intern("same");
  pool.finish_loading();
  EXPECT_EQ(pool.text(first), "same");
  const uint32_t again = pool.intern("same");
  EXPECT_NE(again, first);
  EXPECT_EQ(pool.text(again), "same");
  EXPECT_EQ(pool.intern("same"), again);  // a new table, interning again
}

}  // namespace
}  // namespace lumacel
