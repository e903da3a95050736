// Opens arbitrary bytes as a workbook package, XML or binary, and reads what
// a viewer would: the style table and the cell looks, all shared strings (through the loader
// thread, driven to the end) and every sheet streamed into a store. Nothing
// may crash, hang or allocate without bound, whatever the bytes.
#include <cstddef>
#include <cstdint>

#include "memory_file.h"
#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "doc/package_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemoryFile file(data, size);
  if (!file.ok()) return 0;
  auto package = lumacel::open_package(file.path());
  if (!package) return 0;
  (void)lumacel::read_styles(*package);
  (void)lumacel::read_looks(*package);
  {
    auto strings = lumacel::start_shared_strings(*package);
    strings->pool().request_all();
    (void)strings->pool().wait_all();
  }
  for (uint32_t sheet = 0; sheet < package->sheets.size() && sheet < 4; ++sheet) {
    lumacel::SheetState state;
    lumacel::SheetWriter writer(state);
    auto result = lumacel::read_sheet(*package, sheet, writer, state.cancelled, state.bytes_done);
    if (result) writer.flush();
    writer.finish();
  }
  return 0;
}
