#include "store/string_pool.h"

#include <chrono>
#include <cstring>

namespace lumacel {

namespace {

uint64_t mix(uint64_t a, uint64_t b) {
  const __uint128_t product = static_cast<__uint128_t>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A fast seeded multiply-mix hash over 8-byte words. The seed differs per
// pool, so a file cannot be crafted to pile its texts onto one probe chain.
uint64_t fast_text_hash(std::string_view bytes, uint64_t seed) {
  constexpr uint64_t K0 = 0xa0761d6478bd642full;
  constexpr uint64_t K1 = 0xe7037ed1a0b428dbull;
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = seed ^ (n * K0);
  while (n >= 8) {
    h = mix(h ^ load64(p), K1);
    p += 8;
    n -= 8;
  }
  uint64_t tail = 0;
  if (n > 0) std::memcpy(&tail, p, n);
  h = mix(h ^ tail ^ K0, K1 ^ bytes.size());
  return mix(h, K0);
}

size_t prefix_size(size_t length) {
  size_t n = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++n;
  }
  return n;
}

size_t write_prefix(char* out, size_t length) {
  size_t n = 0;
  while (length >= 0x80) {
    out[n++] = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  out[n++] = static_cast<char>(length);
  return n;
}

// Reads a length prefix at p; returns the bytes it took.
size_t read_prefix(const char* p, size_t& length) {
  length = 0;
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(p[n++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

uint64_t fresh_seed(const void* self) {
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return mix(now ^ reinterpret_cast<uintptr_t>(self), 0x9E3779B97F4A7C15ull);
}

}  // namespace

StringPool::StringPool() : StringPool(fast_text_hash) {}

StringPool::StringPool(HashFunction hash) : hash_(hash), seed_(fresh_seed(this)) {}

std::string_view StringPool::text(uint32_t index) const {
  if (index >= count_) return {};
  const uint64_t start = group_starts_[index / GROUP];
  return walk(static_cast<size_t>(start >> 32), static_cast<size_t>(start & 0xFFFFFFFFu),
              index % GROUP, nullptr);
}

std::string_view StringPool::text(uint32_t index, TextCursor& cursor) const {
  if (index >= count_) return {};
  const uint32_t in_group = index % GROUP;
  // From the cursor when it stands at or before the text, no further from
  // it than the start of its group.
  std::string_view found;
  if (cursor.next <= index && index - cursor.next <= in_group) {
    found = walk(cursor.page, cursor.offset, index - cursor.next, &cursor);
  } else {
    const uint64_t start = group_starts_[index / GROUP];
    found = walk(static_cast<size_t>(start >> 32), static_cast<size_t>(start & 0xFFFFFFFFu),
                 in_group, &cursor);
  }
  cursor.next = index + 1;
  return found;
}

std::string_view StringPool::walk(size_t page_index, size_t offset, uint32_t skip,
                                  TextCursor* end) const {
  // Rendering a sheet of distinct texts reads every one of them, so the
  // walk keeps its page in registers and takes one-byte prefixes (every
  // text below 128 bytes) without the general decoder.
  const Page* page = &pages_[page_index];
  for (;; --skip) {
    // A text that did not fit its page's rest begins the next page.
    if (offset >= page->used) {
      ++page;
      offset = 0;
    }
    const char* p = page->bytes.get() + offset;
    size_t length = static_cast<unsigned char>(*p);
    size_t prefix = 1;
    if (length >= 0x80) [[unlikely]] prefix = read_prefix(p, length);
    if (skip == 0) {
      if (end != nullptr) {
        end->page = static_cast<uint32_t>(page - pages_.data());
        end->offset = static_cast<uint32_t>(offset + prefix + length);
      }
      return std::string_view(p + prefix, length);
    }
    offset += prefix + length;
  }
}

uint32_t StringPool::append(std::string_view bytes) {
  const size_t need = prefix_size(bytes.size()) + bytes.size();
  if (pages_.empty() || pages_.back().capacity - pages_.back().used < need) {
    Page page;
    size_t size = pages_.empty() ? FIRST_PAGE_BYTES : pages_.back().capacity * 2;
    if (size > PAGE_BYTES) size = PAGE_BYTES;
    page.capacity = need > size ? need : size;
    // Not value-initialised: the page is written before it is read.
    page.bytes.reset(new char[page.capacity]);
    pages_.push_back(std::move(page));
  }
  Page& page = pages_.back();
  if (count_ % GROUP == 0) {
    group_starts_.push_back((static_cast<uint64_t>(pages_.size() - 1) << 32) | page.used);
  }
  char* out = page.bytes.get() + page.used;
  const size_t prefix = write_prefix(out, bytes.size());
  if (!bytes.empty()) std::memcpy(out + prefix, bytes.data(), bytes.size());
  page.used += need;
  return count_++;
}

void StringPool::place(Slot slot) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = slot.hash_bits & mask;; i = (i + 1) & mask) {
    if (slots_[i].index_plus_one == 0) {
      slots_[i] = slot;
      return;
    }
  }
}

void StringPool::grow_table() {
  ZeroedTable<Slot> old = std::move(slots_);
  slots_ = ZeroedTable<Slot>(old.empty() ? 1024 : old.size() * 2);
  for (const Slot& slot : old) {
    if (slot.index_plus_one != 0) place(slot);
  }
}

uint32_t StringPool::intern(std::string_view bytes) {
  // Keep the table at most half full: short probe runs.
  if ((used_slots_ + 1) * 2 > slots_.size()) grow_table();
  return intern_hashed(bytes, static_cast<uint32_t>(hash_(bytes, seed_)));
}

uint32_t StringPool::intern_hashed(std::string_view bytes, uint32_t bits) {
  const size_t mask = slots_.size() - 1;
  size_t i = bits & mask;
  for (;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index_plus_one == 0) break;
    if (slot.hash_bits == bits && text(slot.index_plus_one - 1) == bytes) {
      return slot.index_plus_one - 1;
    }
  }
  if (count_ == FULL) return FULL - 1;  // full: the last index stands in
  const uint32_t index = append(bytes);
  slots_[i] = Slot{bits, index + 1};
  ++used_slots_;
  return index;
}

void StringPool::intern_all(const std::vector<std::string_view>& texts,
                            std::vector<uint32_t>& indexes) {
  const size_t n = texts.size();
  indexes.resize(n);
  // Room for the whole batch first, so the table stays put while its slots
  // are fetched ahead: a table of millions of texts misses the cache on
  // nearly every probe, and fetching a few texts ahead hides that wait.
  while ((used_slots_ + n) * 2 > slots_.size()) grow_table();
  batch_hashes_.resize(n);
  for (size_t i = 0; i < n; ++i) batch_hashes_[i] = static_cast<uint32_t>(hash_(texts[i], seed_));
  const size_t mask = slots_.size() - 1;
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&slots_[batch_hashes_[i + kAhead] & mask]);
    indexes[i] = intern_hashed(texts[i], batch_hashes_[i]);
  }
}

void StringPool::finish_loading() {
  slots_ = ZeroedTable<Slot>();
  std::vector<uint32_t>().swap(batch_hashes_);
  used_slots_ = 0;
  group_starts_.shrink_to_fit();
  // The last page's unused rest goes back too.
  if (!pages_.empty() && pages_.back().used < pages_.back().capacity) {
    Page& last = pages_.back();
    std::unique_ptr<char[]> exact(new char[last.used > 0 ? last.used : 1]);
    if (last.used > 0) std::memcpy(exact.get(), last.bytes.get(), last.used);
    last.bytes = std::move(exact);
    last.capacity = last.used;
  }
}

size_t StringPool::memory_bytes() const {
  size_t bytes = group_starts_.capacity() * sizeof(uint64_t) + slots_.memory_bytes() +
                 pages_.capacity() * sizeof(Page);
  for (const Page& page : pages_) bytes += page.capacity;
  return bytes;
}

}  // namespace lumacel
