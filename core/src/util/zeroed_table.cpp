#include "util/zeroed_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace lumacel {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

ZeroedMemory::ZeroedMemory(size_t bytes) {
  if (bytes == 0) return;
  if (bytes >= MAPPED_FROM) {
    // Whole huge pages, placed on a huge-page boundary: map one page more
    // than needed and give back the ends.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const size_t span = rounded + kHugePage;
    void* const raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      const auto start = reinterpret_cast<uintptr_t>(raw);
      const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
      if (aligned > start) munmap(raw, aligned - start);
      const uintptr_t tail = start + span - (aligned + rounded);
      if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
      data_ = reinterpret_cast<void*>(aligned);
      // Only advice: without huge pages the table works the same, slower.
      madvise(data_, rounded, MADV_HUGEPAGE);
      bytes_ = bytes;
      mapped_ = rounded;
      return;
    }
  }
  data_ = std::calloc(1, bytes);
  if (data_ == nullptr) throw std::bad_alloc();
  bytes_ = bytes;
}

void ZeroedMemory::release() {
  if (data_ == nullptr) return;
  if (mapped_ != 0) {
    munmap(data_, mapped_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = 0;
}

}  // namespace lumacel
