// Real workbooks from other producers: every package opens or fails with a
// reader error, every sheet loads to its end without a crash or hang, and a
// few known cells read as their producers wrote them.
#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "support/temp_file.h"
#include "doc/package_source.h"
#include "doc/sheet_source.h"

namespace lumacel {
namespace {

struct LoadedSheet {
  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  std::string error;
};

LoadedSheet load(const WorkbookPackage& opened, uint32_t sheet) {
  LoadedSheet loaded;
  auto package = open_package(opened.path);
  if (!package) {
    loaded.error = package.error().text();
    return loaded;
  }
  end_load(*loaded.state, stream_sheet(*package, sheet, *loaded.state));
  loaded.error = loaded.state->error().value_or("");
  return loaded;
}

std::filesystem::path corpus_file(const char* relative) { return testing::corpus_dir() / relative; }

TEST(Corpus, EveryPackageOpensOrFailsCleanlyAndEverySheetLoads) {
  if (testing::corpus_dir().empty()) GTEST_SKIP() << "no corpus";
  size_t opened = 0, sheets = 0, sheet_errors = 0;
  for (const char* folder : {"xlsx", "xlsm", "odd"}) {
    for (const auto& path : testing::corpus_files(folder)) {
      auto package = open_package(path.string());
      if (!package) {
        const auto kind = package.error().kind();
        EXPECT_TRUE(kind == ReadError::Kind::Zip || kind == ReadError::Kind::Xml ||
                    kind == ReadError::Kind::Parse)
            << path << ": " << package.error().text();
        continue;
      }
      ++opened;
      auto strings = start_shared_strings(*package);
      for (uint32_t i = 0; i < package->sheets.size(); ++i) {
        const LoadedSheet sheet = load(*package, i);
        ++sheets;
        if (!sheet.error.empty()) {
          ++sheet_errors;
          std::printf("  %s sheet %u: %s\n", path.filename().c_str(), i, sheet.error.c_str());
        }
      }
      (void)strings->pool().wait_all();
    }
  }
  std::printf("opened %zu packages, loaded %zu sheets, %zu with errors\n", opened, sheets,
              sheet_errors);
  EXPECT_GT(opened, 70u);
  EXPECT_EQ(sheet_errors, 0u);
}

TEST(Corpus, KnownCellsReadAsWritten) {
  if (testing::corpus_dir().empty()) GTEST_SKIP() << "no corpus";

  auto big = open_package(corpus_file("xlsx/exceldatareader__Test10x10000.xlsx").string());
  ASSERT_TRUE(big) << big.error().text();
  auto big_strings = start_shared_strings(*big);
  const LoadedSheet grid = load(*big, 0);
  ASSERT_EQ(grid.error, "");
  {
    const auto access = grid.state->read_store();
    const SheetStore& store = *access;
    EXPECT_EQ(store.rows(), 10000u);
    EXPECT_EQ(store.cols(), 10u);
    EXPECT_EQ(store.cells(), 100000u);
    EXPECT_EQ(store.get_cell(0, 0).cell_tag(), CellTag::SharedString);
    EXPECT_EQ(big_strings->pool().wait_for(store.get_cell(1, 0).index).has_value(), true);
    EXPECT_EQ(big_strings->pool().get(store.get_cell(0, 0).index), "col1");
    EXPECT_EQ(big_strings->pool().get(store.get_cell(1, 0).index), "1x1");
  }

  auto visibility = open_package(corpus_file("xlsx/sheetjs__sheet_visibility.xlsx").string());
  ASSERT_TRUE(visibility);
  ASSERT_EQ(visibility->sheets.size(), 3u);
  EXPECT_EQ(visibility->sheets[1].name, "Hidden");
  EXPECT_EQ(visibility->sheets[1].visibility, SheetVisibility::Hidden);
  EXPECT_EQ(visibility->sheets[2].visibility, SheetVisibility::VeryHidden);

  // xl/workbook.xml in UTF-16BE, declared in its XML declaration.
  auto utf16 = open_package(corpus_file("odd/phpspreadsheet__utf16be.xlsx").string());
  ASSERT_TRUE(utf16) << utf16.error().text();
  ASSERT_EQ(utf16->sheets.size(), 1u);
  EXPECT_EQ(utf16->sheets[0].name, "Sheet1");
  const LoadedSheet utf16_sheet = load(*utf16, 0);
  ASSERT_EQ(utf16_sheet.error, "");
  EXPECT_EQ(utf16_sheet.state->read_store()->get_cell(0, 0).value(), CellValue::number(1));

  const struct {
    const char* file;
    uint32_t index;
    const char* text;
  } strings[] = {
      {"xlsx/xlsxwriter__types01.xlsx", 1, "123"},
      {"xlsx/calamine__rph.xlsx", 0, "\xE8\xAA\xB2\xE3\x81\x8D\xE3\x81\x8F\xE3\x80\x80\xE6\xAF\x9B\xE3\x81\x93"},
      {"odd/calamine__has_x000D_.xlsx", 0, "ABC\r\r\nDEF"},
  };
  for (const auto& s : strings) {
    auto package = open_package(corpus_file(s.file).string());
    ASSERT_TRUE(package) << s.file;
    auto handle = start_shared_strings(*package);
    ASSERT_TRUE(handle->pool().wait_all()) << s.file;
    EXPECT_EQ(handle->pool().get(s.index), s.text) << s.file;
  }
}

}  // namespace
}  // namespace lumacel
