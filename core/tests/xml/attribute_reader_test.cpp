#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/xml_tokenizer.h"

namespace lumacel::xml {
namespace {

struct AttributeCase {
  const char* raw;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool failed;
};

TEST(AttributeReader, SplitsNamesAndRawValues) {
  const AttributeCase cases[] = {
      {"", {}, false},
      {"   \t\r\n", {}, false},
      {" r=\"B12\" s=\"3\" t=\"s\"", {{"r", "B12"}, {"s", "3"}, {"t", "s"}}, false},
      {" a='x\"y' b=\"x'y\"", {{"a", "x\"y"}, {"b", "x'y"}}, false},
      {" a = \"1\"\tb\n=\n'2' ", {{"a", "1"}, {"b", "2"}}, false},
      {" r:id=\"rId1\" xmlns:r=\"urn:r\"", {{"r:id", "rId1"}, {"xmlns:r", "urn:r"}}, false},
      {" v=\"R&amp;D &#x41;\" e=\"\"", {{"v", "R&amp;D &#x41;"}, {"e", ""}}, false},
      {" x=\"1>2\"", {{"x", "1>2"}}, false},
      {" a=\"1\"b=\"2\"", {{"a", "1"}, {"b", "2"}}, false},
      {" a=\"1\" checked", {{"a", "1"}}, true},
      {" a", {}, true},
      {" a=", {}, true},
      {" a=1", {}, true},
      {" a=\"1", {}, true},
      {" =\"1\"", {}, true},
      {" a\"b=\"1\"", {}, true},
      {" a=\"1\" <b=\"2\"", {{"a", "1"}}, true},
  };
  for (const auto& c : cases) {
    AttributeReader reader(c.raw);
    std::vector<std::pair<std::string, std::string>> got;
    std::string_view name, value;
    while (reader.next(name, value)) got.emplace_back(name, value);
    EXPECT_EQ(got, c.attributes) << c.raw;
    EXPECT_EQ(reader.failed(), c.failed) << c.raw;
    EXPECT_FALSE(reader.next(name, value)) << c.raw;  // stays at its end
  }
}

}  // namespace
}  // namespace lumacel::xml
