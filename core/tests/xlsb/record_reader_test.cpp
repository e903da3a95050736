#include "xlsb/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/xlsb_writer.h"

namespace lumacel {
namespace {

namespace w = testing::xlsb;

struct ReadBack {
  std::vector<std::pair<uint16_t, std::string>> records;
  std::string error;  // empty when the part ended cleanly
};

ReadBack read_all(const std::string& bytes, size_t buffer_size) {
  xml::MemorySource source(bytes);
  xlsb::RecordReader reader(source, buffer_size);
  ReadBack out;
  xlsb::Record record;
  for (;;) {
    auto more = reader.next(record);
    if (!more) {
      out.error = more.error().text();
      return out;
    }
    if (!*more) return out;
    out.records.emplace_back(record.type, std::string(record.data.begin(), record.data.end()));
  }
}

std::string pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + 3);
  return data;
}

TEST(RecordReader, ReadsOneAndTwoByteTypesAndOneToFourByteSizes) {
  const struct {
    uint16_t type;
    size_t size;
    size_t header_bytes;
  } cases[] = {
      {0, 0, 2},        {127, 1, 2},       {128, 127, 3},     {617, 128, 4},
      {16383, 16383, 4}, {146, 16384, 5},  {60, 2097151, 4},  {19, 2097152, 5},
  };
  std::string bytes;
  for (const auto& c : cases) {
    const std::string head = w::header(c.type, static_cast<uint32_t>(c.size));
    EXPECT_EQ(head.size(), c.header_bytes) << c.type << "/" << c.size;
    bytes += head + pattern(c.size);
  }
  // A small buffer makes most records straddle refills; a large one hands
  // most out in place.
  for (const size_t buffer : {size_t{16}, size_t{256 * 1024}}) {
    const ReadBack back = read_all(bytes, buffer);
    EXPECT_EQ(back.error, "");
    ASSERT_EQ(back.records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(back.records[i].first, cases[i].type) << i;
      EXPECT_TRUE(back.records[i].second == pattern(cases[i].size)) << i;
    }
  }
}

TEST(RecordReader, MasksTheTypeToFourteenBitsAndReadsAtMostFourSizeBytes) {
  // A set high bit on the second type byte does not call for a third one,
  // and the fourth size byte ends the size whatever its high bit says.
  const ReadBack back = read_all(std::string("\xFF\xFF\x02" "ab", 5), 64);
  EXPECT_EQ(back.error, "");
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].first, 16383);
  EXPECT_EQ(back.records[0].second, "ab");

  const ReadBack big = read_all(std::string("\x01\xFF\xFF\xFF\xFF" "abc", 8), 64);
  EXPECT_EQ(big.error, "parse: xlsb record is too short");  // 268,435,455 bytes declared
}

TEST(RecordReader, EndsCleanlyOnlyBetweenRecords) {
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty part", "", ""},
      {"after a complete record", w::record(5, "abc"), ""},
      {"inside the type", w::record(5, "abc") + "\x80", "parse: xlsb record is too short"},
      {"before the size", std::string("\x05", 1), "parse: xlsb record is too short"},
      {"inside the size", std::string("\x05\x80", 2), "parse: xlsb record is too short"},
      {"inside the data", std::string("\x05\x04" "abc", 5), "parse: xlsb record is too short"},
  };
  for (const auto& c : cases) {
    for (const size_t buffer : {size_t{16}, size_t{8192}}) {
      EXPECT_EQ(read_all(c.bytes, buffer).error, c.error) << c.name << " / " << buffer;
    }
  }
}

class FailingSource final : public xml::Source {
 public:
  Result<size_t, std::string> read(std::span<uint8_t>) override {
    return fail(std::string("inflate failed"));
  }
};

TEST(RecordReader, AFailingReadIsAZipError) {
  FailingSource source;
  xlsb::RecordReader reader(source, 64);
  xlsb::Record record;
  auto more = reader.next(record);
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error().text(), "zip: inflate failed");
}

}  // namespace
}  // namespace lumacel
