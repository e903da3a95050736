#include "store/recent_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumacel {
namespace {

// A column of a thousand names: nearly all stay remembered together, and a
// lookup gives a text's own index or nothing, never another text's.
TEST(RecentTexts, KeepsAThousandNamesAndNeverAnswersWrongly) {
  RecentTexts recent;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < 1000; ++i) {
    names.push_back("Region " + std::to_string(i));
    recent.remember(names.back(), i);
  }
  size_t found = 0;
  for (uint32_t i = 0; i < names.size(); ++i) {
    if (const auto index = recent.find(names[i])) {
      EXPECT_EQ(*index, i) << names[i];
      ++found;
    }
  }
  EXPECT_GE(found, 950u);
  EXPECT_EQ(recent.find(names.back()), 999u);
  EXPECT_FALSE(recent.find("Region 1000"));
  EXPECT_FALSE(recent.find("Region"));
}

TEST(RecentTexts, EmptyAndLongTexts) {
  RecentTexts recent;
  recent.remember("", 7);
  EXPECT_EQ(recent.find(""), 7u);
  const std::string longest(RecentTexts::kLongestKey, 'x');
  const std::string longer(RecentTexts::kLongestKey + 1, 'x');
  recent.remember(longest, 8);
  recent.remember(longer, 9);
  EXPECT_EQ(recent.find(longest), 8u);
  EXPECT_FALSE(recent.find(longer));
}

}  // namespace
}  // namespace lumacel
