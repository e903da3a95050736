// A sheet's own strings (inline strings, formula text results, text from the
// legacy and Excel readers), addressed by u32 index in insertion order.
//
// Built for tens of millions of texts:
//  - The bytes live in large arena pages, each text behind a short length
//    prefix (one byte below 128 bytes). Only every sixteenth text keeps its
//    position, so a text costs its bytes plus about 1.5 bytes; reading one
//    skips at most fifteen neighbours in the same few cache lines.
//  - While the sheet loads, an open-addressing table of slots {32 bits of
//    the hash, index} finds repeated texts. It lives on huge pages where the
//    system has them (see ZeroedTable): its probes land at random in tens
//    of megabytes. Growing it re-places slots by their stored hash bits and
//    never reads a text. Probing goes on past a slot whose bits match but
//    whose text differs, so every text (even one whose hash collides with
//    another's) keeps getting the same index.
//  - Freeing the pool frees its pages and two arrays: O(pages), not O(texts).
// finish_loading() drops the table; the strings stay. Texts interned later
// go into a fresh table, so a text interned again gets a new index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "util/zeroed_table.h"

namespace lumacel {

class StringPool {
 public:
  // The hash of a text; tests substitute a poor one to force collisions.
  using HashFunction = uint64_t (*)(std::string_view bytes, uint64_t seed);

  StringPool();
  explicit StringPool(HashFunction hash);
  StringPool(StringPool&&) noexcept = default;
  StringPool& operator=(StringPool&&) noexcept = default;
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;
  ~StringPool() = default;

  // Index of a string holding exactly these bytes, appending them when the
  // pool holds no such string interned since the last finish_loading().
  uint32_t intern(std::string_view bytes);

  // Interns many texts at once (one call per batch of cells rather than per
  // cell): indexes[i] receives the index of texts[i].
  void intern_all(const std::vector<std::string_view>& texts, std::vector<uint32_t>& indexes);

  // The string at index; empty text when index is beyond the pool.
  std::string_view text(uint32_t index) const;

  // Where a reader's last text ended. A reader that goes through texts
  // mostly in order (a column of distinct texts written out row by row)
  // keeps one per column: the next text is then found from there instead
  // of by walking its group of sixteen from the start.
  struct TextCursor {
    uint32_t next = UINT32_MAX;  // the index of the text that starts at page, offset
    uint32_t page = 0;
    uint32_t offset = 0;
  };
  // The same text as text(index); moves cursor past it.
  std::string_view text(uint32_t index, TextCursor& cursor) const;
  bool contains(uint32_t index) const { return index < count_; }
  size_t size() const { return count_; }

  // Gives back the interning table; later interns start a new table, so a
  // text interned again gets a new index.
  void finish_loading();

  size_t memory_bytes() const;

  // Arena pages in use (for tests of teardown and growth).
  size_t page_count() const { return pages_.size(); }

  // Pages start small (a sheet with a few texts stays small) and double up
  // to the largest size; a longer text gets a page of its own.
  static constexpr size_t FIRST_PAGE_BYTES = size_t{4} << 10;
  static constexpr size_t PAGE_BYTES = size_t{1} << 20;
  static constexpr uint32_t GROUP = 16;  // texts per remembered position

 private:
  struct Page {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
  };
  // All zero bytes is an empty slot, so a fresh table needs no filling.
  struct Slot {
    uint32_t hash_bits = 0;
    uint32_t index_plus_one = 0;  // 0 empty, else the text's index + 1
  };
  static constexpr uint32_t FULL = 0xFFFFFFFFu;  // no more texts once count_ is this

  // The text skip texts after the one whose length prefix is at page,
  // offset; sets end to the position just past it.
  std::string_view walk(size_t page, size_t offset, uint32_t skip, TextCursor* end) const;
  uint32_t append(std::string_view bytes);
  // intern with the hash already made; the table has room for one more.
  uint32_t intern_hashed(std::string_view bytes, uint32_t bits);
  void grow_table();
  void place(Slot slot);

  HashFunction hash_;
  uint64_t seed_;
  std::vector<Page> pages_;
  // Position (page << 32 | offset) of every GROUP-th text's length prefix.
  std::vector<uint64_t> group_starts_;
  uint32_t count_ = 0;
  ZeroedTable<Slot> slots_;  // empty, or a power of two in size
  size_t used_slots_ = 0;
  std::vector<uint32_t> batch_hashes_;  // intern_all's, kept for the next batch
};

}  // namespace lumacel
