// One sheet of an open document as the loading thread and every query share
// it: the store behind a reader-writer lock that lets a waiting writer go
// first (see store_lock.h), the load error behind a mutex,
// and the progress counters and flags as single-word atomics that the loading
// thread (or cancel) writes and status reads without any lock. Those need
// only eventual visibility, so relaxed loads and stores are enough.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>  // std::shared_lock
#include <string>
#include <string_view>
#include <vector>

#include "store/merge_range.h"
#include "store/row_height.h"
#include "store/sheet_store.h"
#include "store/store_lock.h"

namespace lumacel {

// The store under its read lock, for as long as this object lives.
class StoreReadAccess {
 public:
  StoreReadAccess(StoreLock& mutex, const SheetStore& store)
      : lock_(mutex), store_(&store) {}
  const SheetStore& operator*() const { return *store_; }
  const SheetStore* operator->() const { return store_; }

 private:
  std::shared_lock<StoreLock> lock_;
  const SheetStore* store_;
};

// The store under its write lock, for as long as this object lives.
class StoreWriteAccess {
 public:
  StoreWriteAccess(StoreLock& mutex, SheetStore& store) : lock_(mutex), store_(&store) {}
  SheetStore& operator*() const { return *store_; }
  SheetStore* operator->() const { return store_; }

 private:
  std::unique_lock<StoreLock> lock_;
  SheetStore* store_;
};

struct SheetState {
  // Merged ranges kept per sheet; a part that names more is not believed.
  static constexpr size_t MERGE_LIMIT = 1'000'000;
  // Row heights kept per sheet: one per row the format can address, twice over.
  static constexpr size_t ROW_HEIGHT_LIMIT = 2'097'152;

  SheetState() = default;
  SheetState(const SheetState&) = delete;
  SheetState& operator=(const SheetState&) = delete;

  // The load failure text, if any.
  std::optional<std::string> error() const {
    std::lock_guard lock(error_mutex_);
    return error_;
  }
  void set_error(std::string_view text) {
    std::lock_guard lock(error_mutex_);
    error_ = std::string(text);
  }

  // The sheet's merged ranges, in file order.
  std::vector<MergeRange> merges() const {
    std::lock_guard lock(merges_mutex_);
    return merges_;
  }
  void add_merge(const MergeRange& range) {
    std::lock_guard lock(merges_mutex_);
    if (merges_.size() < MERGE_LIMIT) merges_.push_back(range);
  }

  // Rows whose height differs from the default, in file order, from position
  // `from` on; and how many there are in all.
  std::vector<RowHeight> row_heights(size_t from) const {
    std::lock_guard lock(row_heights_mutex_);
    if (from >= row_heights_.size()) return {};
    return {row_heights_.begin() + static_cast<std::ptrdiff_t>(from), row_heights_.end()};
  }
  size_t row_heights_total() const {
    std::lock_guard lock(row_heights_mutex_);
    return row_heights_.size();
  }
  void add_row_heights(const std::vector<RowHeight>& heights) {
    if (heights.empty()) return;
    std::lock_guard lock(row_heights_mutex_);
    const size_t room = ROW_HEIGHT_LIMIT - std::min(ROW_HEIGHT_LIMIT, row_heights_.size());
    const size_t take = std::min(room, heights.size());
    row_heights_.insert(row_heights_.end(), heights.begin(),
                        heights.begin() + static_cast<std::ptrdiff_t>(take));
  }

  StoreReadAccess read_store() const { return StoreReadAccess(store_mutex_, store_); }
  StoreWriteAccess write_store() { return StoreWriteAccess(store_mutex_, store_); }

  std::atomic<uint64_t> bytes_done{0};     // how far the reader got in the source part
  std::atomic<uint64_t> bytes_total{0};    // size of the source part; 0 when unknown
  std::atomic<uint32_t> rows_seen{0};      // 1 + the last source row finished
  std::atomic<uint32_t> declared_rows{0};  // the source's own row count; 0 when unknown
  std::atomic<bool> cancelled{false};      // the user stopped the load
  std::atomic<bool> done{false};           // finished, failed, cancelled or truncated
  std::atomic<bool> truncated{false};      // the cell limit stopped the reader
  std::atomic<bool> gridlines_hidden{false};  // the sheet was saved without gridlines
  std::atomic<uint16_t> default_row_twips{0};  // the sheet's default row height; 0 when unsaid

 private:
  mutable std::mutex merges_mutex_;
  std::vector<MergeRange> merges_;
  mutable std::mutex row_heights_mutex_;
  std::vector<RowHeight> row_heights_;
  mutable std::mutex error_mutex_;
  std::optional<std::string> error_;
  mutable StoreLock store_mutex_;
  SheetStore store_;
};

}  // namespace lumacel
