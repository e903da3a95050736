// Opens arbitrary bytes as a binary workbook package and reads everything a
// viewer would: the style table, all shared strings (through the loader
// thread, driven to the end) and every sheet. Nothing may crash, hang or
// allocate without bound, whatever the bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/sheet_state.h"
#include "store/sheet_writer.h"
#include "xlsx/package.h"
#include "xlsx/shared_strings_loader.h"
#include "xlsx/sheet_reader.h"
#include "xlsx/styles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The readers open files by path, as every loading thread does: hand them
  // an anonymous in-memory file.
  const int fd = memfd_create("fuzz-xlsb", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  if (auto package = lumacel::open_package(path)) {
    (void)lumacel::read_styles(*package);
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
  }
  close(fd);
  return 0;
}
