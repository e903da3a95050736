// Test helper: parse a code (failing the test when it is unsupported) and
// render one value through it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "format/format_parser.h"
#include "format/render_number.h"

namespace lumacel::testing {

struct RenderCase {
  std::string code;
  double value;
  std::string text;
};

inline void expect_renders(const RenderCase& c, bool date1904 = false) {
  const auto format = parse_format(c.code);
  ASSERT_TRUE(format) << c.code;
  EXPECT_EQ(render_number(*format, c.value, date1904), c.text)
      << "code " << c.code << ", value " << c.value;
}

}  // namespace lumacel::testing
