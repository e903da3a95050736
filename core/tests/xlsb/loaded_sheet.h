// Loading the first sheet of an in-memory .xlsb package the way a sheet load
// does (read, then flush and finish, keeping the first error), and reading
// the stored cells back.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "support/temp_file.h"
#include "support/xlsb_writer.h"
#include "xlsx/package.h"
#include "xlsx/sheet_reader.h"

namespace lumacel::testing {

struct LoadedSheet {
  std::unique_ptr<SheetState> state = std::make_unique<SheetState>();
  std::string error;  // the load's error text, empty when it ended well

  StoredCell cell(uint32_t row, uint32_t col) const {
    return state->read_store()->get_cell(row, col);
  }
  std::string pooled(uint32_t row, uint32_t col) const {
    const auto store = state->read_store();
    return std::string(store->strings().text(store->get_cell(row, col).index));
  }
};

inline LoadedSheet load_sheet(const WorkbookPackage& package, uint32_t index,
                              bool cancelled = false) {
  LoadedSheet loaded;
  SheetWriter writer(*loaded.state);
  loaded.state->cancelled = cancelled;
  auto result = read_sheet(package, index, writer, loaded.state->cancelled,
                           loaded.state->bytes_done);
  if (result) {
    writer.flush();
    if (writer.error()) loaded.error = "parse: " + *writer.error();
  } else {
    loaded.error = result.error().text();
  }
  writer.finish();
  return loaded;
}

inline LoadedSheet load_package(const std::string& bytes, bool cancelled = false) {
  const TempFile file(bytes, ".xlsb");
  auto package = open_package(file.path());
  if (!package) {
    LoadedSheet failed;
    failed.error = package.error().text();
    return failed;
  }
  return load_sheet(*package, 0, cancelled);
}

// A one-sheet package whose worksheet holds these records.
inline LoadedSheet load_records(const std::string& records, bool cancelled = false) {
  return load_package(XlsbBuilder().sheet("S", records).build(), cancelled);
}

}  // namespace lumacel::testing
