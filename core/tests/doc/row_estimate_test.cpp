#include "doc/row_estimate.h"

#include <gtest/gtest.h>

namespace lumacel {
namespace {

struct EstimateCase {
  const char* name;
  RowProgress progress;
  uint32_t expected;
};

TEST(EstimateRows, Cases) {
  // Fields: rows, done, declared_rows, bytes_done, bytes_total, rows_seen.
  const std::vector<EstimateCase> cases = {
      {"declared count while loading", {20'000, false, 1'000'000, 10, 100, 20'000}, 1'000'000},
      {"more rows than declared", {1'500, false, 1'000, 0, 0, 1'500}, 1'500},
      {"declared count once done", {20'000, true, 1'000'000, 100, 100, 20'000}, 20'000},
      {"a quarter of the bytes", {50'000, false, 0, 250, 1'000, 50'000}, 200'000},
      {"never below the stored rows", {9'000, false, 0, 900, 1'000, 10}, 9'000},
      {"bytes past the total", {100, false, 0, 2'000, 1'000, 100}, 100},
      {"huge extrapolation is clamped", {5, false, 0, 1, 1'000'000'000'000, 4'000'000},
       4'294'967'295},
      {"no bytes read yet", {0, false, 0, 0, 1'000, 0}, 0},
      {"size unknown", {70, false, 0, 500, 0, 80}, 70},
      {"done without a declared count", {70, true, 0, 250, 1'000, 80}, 70},
  };
  for (const EstimateCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(estimate_rows(test.progress), test.expected);
  }
}

}  // namespace
}  // namespace lumacel
