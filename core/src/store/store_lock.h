// The reader-writer lock around a sheet's store. Writers go first: once the
// loading thread waits for the lock, new readers wait behind it. Queries take
// the read lock block by block or request by request, and with a lock that
// lets readers in while a writer waits (glibc's rwlock, and so
// std::shared_mutex there), overlapping queries can hold the store
// continuously and stall loading for as long as they run.
//
// Meets the standard SharedMutex requirements, so std::unique_lock and
// std::shared_lock work with it. Not recursive: a thread holding the read
// lock must not take it again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lumacel {

class StoreLock {
 public:
  StoreLock() = default;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  void lock() {
    std::unique_lock guard(mutex_);
    ++writers_waiting_;
    writer_turn_.wait(guard, [&] { return !writing_ && readers_ == 0; });
    --writers_waiting_;
    writing_ = true;
  }
  bool try_lock() {
    std::lock_guard guard(mutex_);
    if (writing_ || readers_ != 0) return false;
    writing_ = true;
    return true;
  }
  void unlock() {
    bool writer_waits = false;
    {
      std::lock_guard guard(mutex_);
      writing_ = false;
      writer_waits = writers_waiting_ != 0;
    }
    if (writer_waits) {
      writer_turn_.notify_one();
    } else {
      readers_turn_.notify_all();
    }
  }

  void lock_shared() {
    std::unique_lock guard(mutex_);
    readers_turn_.wait(guard, [&] { return !writing_ && writers_waiting_ == 0; });
    ++readers_;
  }
  bool try_lock_shared() {
    std::lock_guard guard(mutex_);
    if (writing_ || writers_waiting_ != 0) return false;
    ++readers_;
    return true;
  }
  void unlock_shared() {
    bool wake_writer = false;
    {
      std::lock_guard guard(mutex_);
      wake_writer = --readers_ == 0 && writers_waiting_ != 0;
    }
    if (wake_writer) writer_turn_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable writer_turn_;
  std::condition_variable readers_turn_;
  uint32_t readers_ = 0;
  uint32_t writers_waiting_ = 0;
  bool writing_ = false;
};

}  // namespace lumacel
