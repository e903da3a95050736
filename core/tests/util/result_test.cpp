/*
 * Exercises Result with a helper that returns a value or an error and a second one that chains it
 * through LUMACEL_TRY, then with a move-only value.
 */
#include "util/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lumacel {
namespace {

Result<int, std::string> half(int n) {
  if (n % 2 != 0) return fail(std::string("odd"));
  return n / 2;
}

Result<void, std::string> quarter_ok(int n) {
  LUMACEL_TRY(half(n));
  LUMACEL_TRY(half(n / 2));
  return {};
}

TEST(Result, CarriesValueOrError) {
  auto good = half(8);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 4);
  auto bad = half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "odd");
}

TEST(Result, TryPassesTheFirstErrorUp) {
  EXPECT_TRUE(quarter_ok(8));
  // half(6) succeeds with 3, then half(3) fails, so the error comes from the second LUMACEL_TRY.
  EXPECT_EQ(quarter_ok(6).error(), "odd");
}

TEST(Result, HoldsMoveOnlyValues) {
  Result<std::unique_ptr<int>, std::string> r(std::make_unique<int>(7));
  ASSERT_TRUE(r);
  auto p = std::move(r).value();
  EXPECT_EQ(*p, 7);
}

}  // namespace
}  // namespace lumacel
