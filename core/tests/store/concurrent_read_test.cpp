// Readers under the read lock while the loading thread flushes batches: a
// reader must see each batch completely or not at all.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "store/sheet_writer.h"
#include "store/store_lock.h"

namespace lumacel {
namespace {

constexpr uint32_t ROWS = 30'000;
constexpr uint32_t COLS = 5;

double expected_value(uint32_t row, uint32_t col) { return row * 10.0 + col; }

TEST(ConcurrentRead, ReadersSeeWholeBatchesWhileTheWriterFlushes) {
  SheetState state;
  std::atomic<bool> writer_done{false};
  std::atomic<uint64_t> checks{0};
  std::atomic<uint64_t> failures{0};

  auto reader = [&](uint32_t seed) {
    uint32_t probe = seed;
    while (!writer_done.load()) {
      const StoreReadAccess store = state.read_store();
      const uint32_t rows = store->rows();
      const uint64_t cells = store->cells();
      // Whole rows only: every batch ends on a row boundary.
      if (cells != uint64_t{rows} * COLS) failures.fetch_add(1);
      if (rows > 0) {
        probe = probe * 1'103'515'245u + 12'345u;
        const uint32_t row = probe % rows;
        for (uint32_t col = 0; col < COLS; ++col) {
          const StoredCell cell = store->get_cell(row, col);
          if (!cell.exists() || cell.number != expected_value(row, col)) failures.fetch_add(1);
        }
        if (store->get_cell(rows, 0).exists()) failures.fetch_add(1);
      }
      checks.fetch_add(1);
    }
  };

  std::vector<std::thread> readers;
  for (uint32_t i = 0; i < 3; ++i) readers.emplace_back(reader, i + 1);
  {
    SheetWriter writer(state);
    for (uint32_t row = 0; row < ROWS; ++row) {
      for (uint32_t col = 0; col < COLS; ++col)
        writer.push_cell(row, col, 0, CellValue::number(expected_value(row, col)));
      ASSERT_TRUE(writer.row_done(row));
    }
    writer.flush();
    writer.finish();
  }
  writer_done.store(true);
  for (std::thread& t : readers) t.join();

  EXPECT_EQ(failures.load(), 0u);
  EXPECT_GT(checks.load(), 0u);
  EXPECT_TRUE(state.done.load());
  EXPECT_EQ(state.read_store()->cells(), uint64_t{ROWS} * COLS);
}

TEST(StoreLock, AWaitingWriterGoesBeforeNewReaders) {
  StoreLock lock;
  lock.lock_shared();  // a query holds the store
  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    lock.lock();
    wrote.store(true);
    lock.unlock();
  });
  // Once the writer waits, new readers are held back.
  while (lock.try_lock_shared()) {
    lock.unlock_shared();
    std::this_thread::yield();
  }
  EXPECT_FALSE(wrote.load());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock_shared();
  writer.join();
  EXPECT_TRUE(wrote.load());
  ASSERT_TRUE(lock.try_lock_shared());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock_shared();
  ASSERT_TRUE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock_shared());
  lock.unlock();
}

}  // namespace
}  // namespace lumacel
