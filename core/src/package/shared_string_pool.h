// SharedStringPool: one open workbook's shared-string table, filled in the
// background by a single loader thread and read by any number of threads.
//
// Strings are held in pages of 65,536, each page's text compressed as one LZ4
// block; only the unsealed tail and the last 4 decompressed pages are kept as
// plain text. Loading is driven by demand: readers ask for indices (request,
// wait_for) or for everything (request_all, wait_all, scan), and the loader
// pauses whenever it has parsed as far as anyone asked.
//
// One mutex guards all state; one condition variable is notified (all
// waiters) after every batch, on every demand change, on stop and on finish.
//
// Ownership: the loader thread holds std::shared_ptr<SharedStringPool>
// directly, so its reference never stops the pool. The document and queries
// hold std::shared_ptr<SharedStrings>, whose destructor calls stop(); the
// loader therefore ends when the last of them is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/read_error.h"
#include "package/string_page.h"

namespace lumacel {

class SharedStringPool {
 public:
  using Page = string_page::Page;
  using PageHandle = std::shared_ptr<const Page>;

  static constexpr uint64_t kPageStrings = 65536;
  static constexpr size_t kCachedPages = 4;
  static constexpr uint64_t kDemandAll = UINT64_MAX;
  static constexpr unsigned kMaxScanWorkers = 16;
  // Workers used when the system does not report its processor count.
  static constexpr unsigned kScanWorkersUnknown = 4;

  // Knobs that tests turn; the defaults are what the program uses.
  struct Options {
    // A page is sealed early when its text would grow past this many bytes;
    // a single longer string is cut to this length (at a UTF-8 boundary).
    // Clamped to [1, string_page::kMaxPageBytes].
    uint64_t page_byte_limit = string_page::kMaxPageBytes;
    // Processor count that scan sizes its workers by; unset asks the system.
    std::optional<unsigned> processors;
  };

  // What a scan did, for tests and diagnostics.
  struct ScanStats {
    unsigned workers = 0;  // threads started
    size_t units = 0;      // pages scanned
  };

  // Applied to each string (decoded as get decodes it); one byte per string.
  // Called from several threads at once, so it must be safe to share; it
  // must not throw.
  using StringTest = std::function<uint8_t(std::string_view)>;
  // Applied instead of the StringTest to a page whose strings are all ASCII
  // (so all valid): text holds them back to back, string k ending at
  // ends[k]; writes one byte per string into out. A search over a page's
  // whole text beats one call per string. Shared as a StringTest is.
  using AsciiPageTest =
      std::function<void(std::string_view text, const std::vector<uint32_t>& ends, uint8_t* out)>;

  // Asked now and then while a reader waits (at least every kCancelPoll);
  // true makes the wait give up. Must be cheap and safe from any thread.
  using CancelCheck = std::function<bool()>;
  static constexpr std::chrono::milliseconds kCancelPoll{10};

  SharedStringPool() : SharedStringPool(Options{}) {}
  explicit SharedStringPool(Options options);
  SharedStringPool(const SharedStringPool&) = delete;
  SharedStringPool& operator=(const SharedStringPool&) = delete;

  // ---- Writer side: the loader thread only. ----

  // Appends the strings of a batch: bytes holds their UTF-8 text back to
  // back, lengths the byte length of each (their sum must not exceed
  // bytes.size()). Both are emptied, keeping their capacity for reuse.
  void append_batch(std::string& bytes, std::vector<uint32_t>& lengths);
  // Blocks until some reader wants a string (true) or the pool is stopped
  // (false).
  bool wait_for_demand();
  // Blocks while count (strings parsed so far) is at or above the demand;
  // true once demand exceeds count, false when the pool is stopped.
  bool wait_while_ahead(uint64_t count);
  // Marks loading finished (complete, failed or stopped). error is the
  // failure's display text; given, it replaces any earlier one.
  void finish_loading(std::optional<std::string> error);

  // ---- Reader side: any thread. ----

  // String index as UTF-8 (invalid sequences replaced by U+FFFD), or nothing
  // when the index has not been loaded (yet). Never waits for the loader.
  std::optional<std::string> get(uint32_t index);
  // Raises the demand to index + 1 so the loader reads at least that far.
  void request(uint32_t index);
  // Raises the demand to everything.
  void request_all();
  // Requests index and waits until it is loaded or loading is finished.
  // Fails with ReadError::parse(text) when the loader stored an error.
  ReadResult<void> wait_for(uint32_t index);
  // Requests everything and waits until loading is finished; fails as
  // wait_for does.
  ReadResult<void> wait_all();
  // The same two waits for a query that may be overtaken or stopped: they
  // give up with ReadError::cancelled() once cancelled() answers true. The
  // demand raised stays raised.
  ReadResult<void> wait_for(uint32_t index, const CancelCheck& cancelled);
  ReadResult<void> wait_all(const CancelCheck& cancelled);
  bool is_done() const;
  // Tells the loader to stop; a paused loader wakes and ends.
  void stop();

  // The sealed pages plus, when the tail is not empty, a page compressed from
  // a copy of it (not kept in the pool). Stays valid while loading goes on.
  std::vector<PageHandle> snapshot() const;

  // Waits for all strings (wait_all; its error is returned), then applies
  // test to every string on up to 16 threads and answers one byte per string
  // in index order. stats, when given, receives what the scan did. With
  // cancelled, the wait and the scan give up (ReadError::cancelled()) once
  // it answers true; workers ask it between pages.
  ReadResult<std::vector<uint8_t>> scan(const StringTest& test, ScanStats* stats = nullptr,
                                        const CancelCheck& cancelled = {});
  // The same scan with ascii_page (when not empty) answering for the pages
  // that are all ASCII; it must answer as test would for each string.
  ReadResult<std::vector<uint8_t>> scan(const StringTest& test, const AsciiPageTest& ascii_page,
                                        ScanStats* stats = nullptr,
                                        const CancelCheck& cancelled = {});

  // ---- Diagnostics. ----

  // Number of strings appended so far.
  uint64_t total() const;
  uint64_t demand() const;
  // Heap bytes held: compressed pages, the tail and the decompressed cache.
  uint64_t memory_bytes() const;
  // How many times get has decompressed a page (cache misses).
  uint64_t page_decompressions() const;

  // Workers a scan starts for the processor count the system reports and the
  // number of pages to scan.
  static unsigned scan_worker_count(unsigned reported_processors, size_t units);

 private:
  struct CachedPage {
    size_t page = 0;
    std::string text;
  };

  void seal_tail_locked();
  uint64_t tail_count_locked() const { return tail_ends_.size(); }
  uint64_t tail_first_locked() const { return total_ - tail_count_locked(); }
  // Raises demand to at least wanted; notifies when it changed.
  void raise_demand_locked(uint64_t wanted);
  const std::string& page_text_locked(size_t page);
  ReadResult<void> stored_error_locked() const;
  // Waits under lock until ready() or, with cancelled, until it answers true.
  template <class Ready>
  ReadResult<void> wait_locked(std::unique_lock<std::mutex>& lock, const Ready& ready,
                               const CancelCheck& cancelled);

  const uint64_t page_byte_limit_;
  const std::optional<unsigned> processors_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PageHandle> pages_;
  std::string tail_data_;
  std::vector<uint32_t> tail_ends_;
  std::deque<CachedPage> cache_;  // oldest first
  std::optional<std::string> error_;
  uint64_t total_ = 0;
  uint64_t demand_ = 0;
  uint64_t decompressions_ = 0;
  bool done_ = false;
  bool stop_ = false;
};

// The handle the document and its queries share. Dropping the last one stops
// the pool, so a loader still running (or paused) for a closed document ends.
class SharedStrings {
 public:
  explicit SharedStrings(std::shared_ptr<SharedStringPool> pool);
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;
  virtual ~SharedStrings();

  SharedStringPool& pool() const { return *pool_; }
  std::shared_ptr<SharedStringPool> pool_shared() const { return pool_; }

  // Stops the pool and waits until whatever loads it has ended (the owner
  // closed). Strings already loaded stay readable.
  virtual void stop_loading() { pool_->stop(); }

 private:
  std::shared_ptr<SharedStringPool> pool_;
};

}  // namespace lumacel
