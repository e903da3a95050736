#include "doc/package_source.h"

#include <gtest/gtest.h>

#include "support/temp_file.h"
#include "support/workbook_builder.h"

namespace lumacel {
namespace {

using testing::TempFile;
using testing::WorkbookBuilder;

// Opens a package whose shared-string part is sst_xml and loads all of it.
struct LoadedStrings {
  std::shared_ptr<SharedStrings> strings;
  ReadResult<void> result;
};

LoadedStrings load_all(const std::string& package_bytes) {
  const TempFile file(package_bytes);
  auto package = open_package(file.path());
  EXPECT_TRUE(package) << package.error().text();
  auto strings = start_shared_strings(*package);
  auto result = strings->pool().wait_all();
  return {strings, std::move(result)};
}

std::string sst(const std::string& items) {
  return "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items +
         "</sst>";
}

TEST(SharedStringsLoader, ReadsRunsSkipsPhoneticTextAndDecodesEscapes) {
  const std::string items =
      "<si><t>plain</t></si>"
      "<si><r><t xml:space=\"preserve\">Hello </t></r><r><t>World</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>abc</t></rPh></si>"
      "<si/>"
      "<si><t>_x000D__x000A_|_x00G1_|_x005F_x</t></si>"
      "<si><t>R&amp;D &#x41;<![CDATA[<b>]]></t></si>"
      "<si><t>bad \xFF byte</t></si>";
  auto loaded = load_all(WorkbookBuilder().sheet("S", "").shared_strings({}).part(
      "xl/sharedStrings.xml", sst(items)).build());
  ASSERT_TRUE(loaded.result) << loaded.result.error().text();
  SharedStringPool& pool = loaded.strings->pool();
  EXPECT_EQ(pool.total(), 6u);
  EXPECT_EQ(pool.get(0), "plain");
  EXPECT_EQ(pool.get(1), "Hello World");
  EXPECT_EQ(pool.get(2), "");
  EXPECT_EQ(pool.get(3), "\r\n|_x00G1_|_x");
  EXPECT_EQ(pool.get(4), "R&D A<b>");
  EXPECT_EQ(pool.get(5), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(pool.get(6), std::nullopt);
}

TEST(SharedStringsLoader, KeepsCharactersSplitBetweenBufferRefills) {
  std::string euros;
  for (int i = 0; i < 120000; ++i) euros += "\xE2\x82\xAC";
  const std::vector<std::string> strings = {euros, "a" + euros, "ab" + euros};
  auto loaded = load_all(WorkbookBuilder().sheet("S", "").shared_strings(strings).build());
  ASSERT_TRUE(loaded.result);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(loaded.strings->pool().get(i), strings[i]) << i;
}

TEST(SharedStringsLoader, NoPartFinishesEmptyWithoutError) {
  auto loaded = load_all(WorkbookBuilder().sheet("S", "").build());
  EXPECT_TRUE(loaded.result);
  EXPECT_EQ(loaded.strings->pool().total(), 0u);
}

TEST(SharedStringsLoader, KeepsStringsBeforeAFailure) {
  auto loaded = load_all(WorkbookBuilder().sheet("S", "").shared_strings({}).part(
      "xl/sharedStrings.xml", sst("<si><t>one</t></si><si><t>&bogus;</t></si>")).build());
  ASSERT_FALSE(loaded.result);
  EXPECT_EQ(loaded.result.error().text(), "parse: xml: bad entity: bogus");
  // The failing string was never finished; the one before it stays readable.
  EXPECT_EQ(loaded.strings->pool().total(), 1u);
  EXPECT_EQ(loaded.strings->pool().get(0), "one");
}

TEST(SharedStringsLoader, LoadsOnlyAsFarAsDemanded) {
  std::vector<std::string> strings;
  for (int i = 0; i < 20000; ++i) strings.push_back("s" + std::to_string(i));
  const TempFile file(WorkbookBuilder().sheet("S", "").shared_strings(strings).build());
  auto package = open_package(file.path());
  ASSERT_TRUE(package);
  auto handle = start_shared_strings(*package);
  SharedStringPool& pool = handle->pool();
  EXPECT_EQ(pool.get(0), std::nullopt);  // nothing before the first request
  ASSERT_TRUE(pool.wait_for(10));
  EXPECT_EQ(pool.get(10), "s10");
  // The loader pauses a batch or so ahead of what was asked for.
  EXPECT_LT(pool.total(), 20000u);
  EXPECT_FALSE(pool.is_done());
  ASSERT_TRUE(pool.wait_all());
  EXPECT_EQ(pool.total(), 20000u);
  EXPECT_EQ(pool.get(19999), "s19999");
}

TEST(SharedStringsLoader, FailsWhenTheFileChangedAfterOpen) {
  const TempFile file(WorkbookBuilder().sheet("S", "").shared_strings({"a"}).build());
  auto package = open_package(file.path());
  ASSERT_TRUE(package);
  file.rewrite(WorkbookBuilder().sheet("S", "").shared_strings({"a", "b", "c"}).build());
  auto handle = start_shared_strings(*package);
  auto result = handle->pool().wait_all();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(),
            "parse: The file changed after it was opened. Reload to read it.");
}

TEST(SharedStringsLoader, DroppingTheLastHandleStopsAPausedLoader) {
  std::vector<std::string> strings(50000, "x");
  const TempFile file(WorkbookBuilder().sheet("S", "").shared_strings(strings).build());
  auto package = open_package(file.path());
  ASSERT_TRUE(package);
  auto handle = start_shared_strings(*package);
  std::shared_ptr<SharedStringPool> pool = handle->pool_shared();
  ASSERT_TRUE(pool->wait_for(0));
  handle.reset();  // the document closes
  // The loader sees the stop and finishes without error and without loading
  // the rest.
  for (int i = 0; i < 500 && !pool->is_done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(pool->is_done());
  EXPECT_LT(pool->total(), 50000u);
}

// The handle owns its loader: once the last handle is gone the loader has
// ended and let go of the pool, whatever state it was in.
TEST(SharedStringsLoader, DroppingTheLastHandleJoinsItsLoader) {
  std::vector<std::string> strings(50000, "x");
  const TempFile file(WorkbookBuilder().sheet("S", "").shared_strings(strings).build());
  auto package = open_package(file.path());
  ASSERT_TRUE(package);
  for (bool demanded : {false, true}) {
    SCOPED_TRACE(demanded ? "paused after a batch" : "waiting for demand");
    auto handle = start_shared_strings(*package);
    std::shared_ptr<SharedStringPool> pool = handle->pool_shared();
    if (demanded) {
      ASSERT_TRUE(pool->wait_for(0));
    }
    handle.reset();
    EXPECT_TRUE(pool->is_done());
    EXPECT_EQ(pool.use_count(), 1);
  }
}

// One string is kept to its first MiB while it is read: a part of a few
// kilobytes that inflates to one huge string cannot take the memory.
TEST(SharedStringsLoader, OneStringIsBoundedWhileRead) {
  const std::string huge(3u << 20, 'a');
  auto loaded = load_all(WorkbookBuilder().sheet("S", "").shared_strings({huge, "after"}).build());
  ASSERT_TRUE(loaded.result) << loaded.result.error().text();
  SharedStringPool& pool = loaded.strings->pool();
  ASSERT_EQ(pool.total(), 2u);
  EXPECT_EQ(pool.get(0), std::string(1u << 20, 'a'));
  EXPECT_EQ(pool.get(1), "after");
}

}  // namespace
}  // namespace lumacel
