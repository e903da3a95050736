// Zero-filled memory for a large table probed at random (the hash table of
// a sheet's millions of texts). On Linux a table of a megabyte or more is
// mapped on its own and asked for 2 MiB pages: each probe then misses the
// cache only, not the page tables too, and on a virtual machine a walk of
// the page tables costs as much as the miss itself. The kernel hands mapped
// pages over zeroed, so a new table costs no fill pass: a slot that reads
// as all zero bytes must mean "empty" to the table built on it.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace lumacel {

class ZeroedMemory {
 public:
  ZeroedMemory() = default;
  // Throws std::bad_alloc when the memory cannot be had, as a vector would.
  explicit ZeroedMemory(size_t bytes);
  ZeroedMemory(ZeroedMemory&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        bytes_(std::exchange(other.bytes_, 0)),
        mapped_(std::exchange(other.mapped_, 0)) {}
  ZeroedMemory& operator=(ZeroedMemory&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
      mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
  }
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;
  ~ZeroedMemory() { release(); }

  void* data() const { return data_; }
  size_t bytes() const { return bytes_; }

  // Tables at least this large are mapped on their own.
  static constexpr size_t MAPPED_FROM = size_t{1} << 20;

 private:
  void release();

  void* data_ = nullptr;
  size_t bytes_ = 0;
  size_t mapped_ = 0;  // bytes of the mapping behind data_, 0 when allocated
};

// count zeroed Ts; T must be a plain value type.
template <class T>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ZeroedTable() = default;
  explicit ZeroedTable(size_t count) : memory_(count * sizeof(T)), count_(count) {}
  ZeroedTable(ZeroedTable&& other) noexcept
      : memory_(std::move(other.memory_)), count_(std::exchange(other.count_, 0)) {}
  ZeroedTable& operator=(ZeroedTable&& other) noexcept {
    memory_ = std::move(other.memory_);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  T* data() const { return static_cast<T*>(memory_.data()); }
  T& operator[](size_t i) const { return data()[i]; }
  T* begin() const { return data(); }
  T* end() const { return data() + count_; }
  size_t memory_bytes() const { return memory_.bytes(); }

 private:
  ZeroedMemory memory_;
  size_t count_ = 0;
};

}  // namespace lumacel
