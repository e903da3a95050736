#include "util/zeroed_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace lumacel {
namespace {

struct Pair {
  uint32_t a;
  uint32_t b;
};

// Both ways a table is had: allocated when small, mapped on huge-page
// boundaries when large (sizes just under, at and past a 2 MiB page).
TEST(ZeroedTable, ComesZeroedAndWritableToItsLastSlot) {
  const size_t counts[] = {1,
                           1000,
                           ZeroedMemory::MAPPED_FROM / sizeof(Pair) - 1,
                           ZeroedMemory::MAPPED_FROM / sizeof(Pair),
                           (size_t{2} << 20) / sizeof(Pair) + 1,
                           (size_t{5} << 20) / sizeof(Pair) + 3};
  for (const size_t count : counts) {
    ZeroedTable<Pair> table(count);
    ASSERT_EQ(table.size(), count);
    ASSERT_GE(table.memory_bytes(), count * sizeof(Pair));
    size_t nonzero = 0;
    for (const Pair& pair : table) nonzero += pair.a != 0 || pair.b != 0;
    EXPECT_EQ(nonzero, 0u) << count;
    table[count - 1] = Pair{3, 4};
    table[0] = Pair{1, 2};
    EXPECT_EQ(table[count - 1].b, count == 1 ? 2u : 4u);
    EXPECT_EQ(table[0].a, 1u);
  }
}

TEST(ZeroedTable, MovesOwnership) {
  ZeroedTable<Pair> first((size_t{3} << 20) / sizeof(Pair));
  first[5] = Pair{7, 8};
  ZeroedTable<Pair> second = std::move(first);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(first.data(), nullptr);
  EXPECT_EQ(second[5].a, 7u);
  ZeroedTable<Pair> third(10);
  third = std::move(second);  // the small table is given back first
  EXPECT_EQ(third[5].b, 8u);
  EXPECT_TRUE(ZeroedTable<Pair>().empty());
}

}  // namespace
}  // namespace lumacel
