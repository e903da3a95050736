#include "format/general_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lumacel {
namespace {

struct GeneralCase {
  double value;
  std::string text;
};

TEST(RenderGeneral, ShowsTenDigitsFixedOrSixScientific) {
  const GeneralCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-1.5, "-1.5"},
      {1.0 / 3, "0.333333333"},
      {2.0 / 3, "0.666666667"},
      {100.0 / 3, "33.33333333"},
      {1234567890.5, "1234567891"},
      {12345678901, "12345678901"},
      {123456789012, "1.23457E+11"},
      {1e15, "1E+15"},
      {0.00001, "0.00001"},
      {0.000012345678, "1.23457E-05"},
      {1e-9, "0.000000001"},
      {1.5e-9, "1.5E-09"},
      {1e-10, "1E-10"},
      {1e100, "1E+100"},
      {0.1 + 0.2, "0.3"},
      {99999999999.5, "100000000000"},
      {-123456789012, "-1.23457E+11"},
      {999999.9999999, "1000000"},
      {999999400000, "9.99999E+11"},
      {999999500000, "1E+12"},
      {5e-324, "4.94066E-324"},
      {1.7976931348623157e308, "1.79769E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_general(c.value), c.text) << c.value;
}

TEST(RenderGeneral, NonFiniteIsNum) {
  EXPECT_EQ(render_general(std::numeric_limits<double>::quiet_NaN()), "#NUM!");
  EXPECT_EQ(render_general(std::numeric_limits<double>::infinity()), "#NUM!");
  EXPECT_EQ(render_general(-std::numeric_limits<double>::infinity()), "#NUM!");
}

TEST(RenderGeneral, AppendsToExistingText) {
  std::string out = "x=";
  append_general(out, 2.5);
  EXPECT_EQ(out, "x=2.5");
}

}  // namespace
}  // namespace lumacel
