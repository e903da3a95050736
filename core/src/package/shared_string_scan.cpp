// SharedStringPool::scan: a per-string test over every string, spread over
// scoped worker threads that take pages from a shared counter, so uneven
// pages do not leave threads idle. Workers read an immutable snapshot and
// never take the pool's lock.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "package/shared_string_pool.h"
#include "util/run_workers.h"
#include "util/utf8.h"

namespace lumacel {

namespace {

using PageHandle = SharedStringPool::PageHandle;

// Whether every byte of text is ASCII, eight at a time.
bool all_ascii(std::string_view text) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

// Applies test to each string of page (ascii_page to all of them at once
// when it is given and the page is all ASCII), writing its bytes into out at
// the page's own positions.
void test_page(const SharedStringPool::Page& page, const SharedStringPool::StringTest& test,
               const SharedStringPool::AsciiPageTest& ascii_page, uint8_t* out) {
  const std::string text = string_page::unpack(page);
  if (ascii_page && all_ascii(text)) {
    ascii_page(text, page.ends, out);
    return;
  }
  std::string decoded;
  for (uint64_t k = 0; k < page.count(); ++k) {
    const std::string_view raw = string_page::string_at(text, page.ends, k);
    if (is_valid_utf8(raw)) {
      out[k] = test(raw);
    } else {
      decoded.clear();
      append_utf8_lossy(decoded, raw);
      out[k] = test(decoded);
    }
  }
}

}  // namespace

unsigned SharedStringPool::scan_worker_count(unsigned reported_processors, size_t units) {
  const unsigned wanted = reported_processors == 0
                              ? kScanWorkersUnknown
                              : std::min(reported_processors, kMaxScanWorkers);
  // A thread with no page to take would only start and end.
  return units < wanted ? static_cast<unsigned>(units) : wanted;
}

ReadResult<std::vector<uint8_t>> SharedStringPool::scan(const StringTest& test,
                                                        ScanStats* stats,
                                                        const CancelCheck& cancelled) {
  return scan(test, AsciiPageTest{}, stats, cancelled);
}

ReadResult<std::vector<uint8_t>> SharedStringPool::scan(const StringTest& test,
                                                        const AsciiPageTest& ascii_page,
                                                        ScanStats* stats,
                                                        const CancelCheck& cancelled) {
  LUMACEL_TRY(wait_all(cancelled));
  const std::vector<PageHandle> pages = snapshot();
  const uint64_t strings = pages.empty() ? 0 : pages.back()->first + pages.back()->count();
  // Pages are consecutive from index 0, so each unit owns the slice of the
  // result at its page's position; that equals sorting by unit and joining.
  std::vector<uint8_t> result(strings);
  std::atomic<size_t> next_unit{0};
  std::atomic<bool> gave_up{false};
  const auto work = [&](unsigned) {
    for (size_t unit = next_unit.fetch_add(1); unit < pages.size();
         unit = next_unit.fetch_add(1)) {
      if (cancelled && cancelled()) {
        gave_up.store(true, std::memory_order_relaxed);
        break;
      }
      test_page(*pages[unit], test, ascii_page, result.data() + pages[unit]->first);
    }
  };
  const unsigned processors = processors_.value_or(std::thread::hardware_concurrency());
  const unsigned workers = run_workers(scan_worker_count(processors, pages.size()), work);
  if (stats) *stats = ScanStats{workers, pages.size()};
  if (gave_up.load(std::memory_order_relaxed)) return fail(ReadError::cancelled());
  return result;
}

}  // namespace lumacel
