// Opens the input as a ZIP archive and reads every entry to its end (or its
// first error), through the same file-handle path as real workbooks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/file_handle.h"
#include "memory_file.h"
#include "zip/zip_archive.h"

namespace {

// Bounds the work per input: a small archive may legitimately declare (and
// hold) entries that inflate a thousandfold.
constexpr uint64_t kMaxOutputPerInput = 64ull << 20;

// The input as a file handle, opened by path as a workbook would be.
std::shared_ptr<const lumacel::FileHandle> memory_file(const uint8_t* data, size_t size) {
  const MemoryFile file(data, size);
  if (!file.ok()) return nullptr;
  auto handle = lumacel::FileHandle::open(file.path());
  if (!handle) return nullptr;
  return std::make_shared<const lumacel::FileHandle>(std::move(handle).value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = memory_file(data, size);
  if (!file) return 0;
  auto archive = lumacel::zip::Archive::open(file, size);
  if (!archive) return 0;

  std::vector<uint8_t> buffer(64 * 1024);
  uint64_t budget = kMaxOutputPerInput;
  for (const auto& entry : archive->entries()) {
    // Lookup by name must find an entry of that name.
    const auto* found = archive->find(entry.name);
    if (found == nullptr || found->name != entry.name) __builtin_trap();
    auto reader = archive->open_entry(entry);
    if (!reader) continue;
    uint64_t produced = 0;
    while (budget > 0) {
      auto n = reader->read(buffer);
      if (!n || *n == 0) {
        // A reader that ends without error delivered exactly its size.
        if (n && produced != entry.uncompressed_size) __builtin_trap();
        break;
      }
      produced += *n;
      budget -= std::min<uint64_t>(budget, *n);
    }
    if (budget == 0) break;
  }
  return 0;
}
