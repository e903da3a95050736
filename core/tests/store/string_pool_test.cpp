#include "store/string_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumacel {
namespace {

TEST(StringPool, InterningSharesEqualTextsOnly) {
  StringPool pool;
  const uint32_t a = pool.intern("alpha");
  const uint32_t b = pool.intern("beta");
  const uint32_t empty = pool.intern("");
  EXPECT_EQ(pool.intern("alpha"), a);
  EXPECT_EQ(pool.intern(""), empty);
  EXPECT_EQ(pool.intern(std::string("alpha\0", 6)), 3u);  // a different text
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool.text(b), "beta");
  EXPECT_EQ(pool.text(empty), "");
  EXPECT_EQ(pool.text(3), std::string_view("alpha\0", 6));
}

TEST(StringPool, IndexBeyondThePoolReadsAsEmptyText) {
  StringPool pool;
  pool.intern("x");
  EXPECT_TRUE(pool.contains(0));
  EXPECT_FALSE(pool.contains(1));
  EXPECT_EQ(pool.text(1), "");
  EXPECT_EQ(pool.text(0xFFFFFFFF), "");
}

TEST(StringPool, FinishKeepsStringsButForgetsTheTable) {
  StringPool pool;
  const uint32_t first = pool.intern("same");
  pool.finish_loading();
  EXPECT_EQ(pool.text(first), "same");
  const uint32_t again = pool.intern("same");
  EXPECT_NE(again, first);
  EXPECT_EQ(pool.text(again), "same");
  EXPECT_EQ(pool.intern("same"), again);  // a new table, interning again
}

uint64_t constant_hash(std::string_view, uint64_t) { return 7; }
uint64_t length_hash(std::string_view bytes, uint64_t) { return bytes.size() << 40; }

// Texts whose hashes all collide (fully, or in the 32 bits a slot keeps)
// still each get one index, consistently, however often they come back and
// however the table grows in between.
TEST(StringPool, CollidingTextsKeepTheirOwnIndexes) {
  for (StringPool::HashFunction hash : {constant_hash, length_hash}) {
    StringPool pool(hash);
    std::vector<uint32_t> first;
    for (int i = 0; i < 3000; ++i) first.push_back(pool.intern("t" + std::to_string(i)));
    for (int round = 0; round < 2; ++round) {
      for (int i = 2999; i >= 0; i -= 7) {
        EXPECT_EQ(pool.intern("t" + std::to_string(i)), first[static_cast<size_t>(i)]) << i;
      }
    }
    EXPECT_EQ(pool.size(), 3000u);
    EXPECT_EQ(pool.text(first[1234]), "t1234");
  }
}

// Texts of every length class: empty, one-byte length prefix, two-byte
// prefix, and longer than a page; read back across page boundaries and from
// every position within a remembered group.
TEST(StringPool, TextsOfEveryLengthReadBackAcrossPages) {
  StringPool pool;
  std::vector<std::string> texts;
  for (size_t i = 0; i < 2000; ++i) {
    const size_t length = (i * 37) % 300;
    texts.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
  }
  texts.push_back("");
  texts.push_back(std::string(StringPool::PAGE_BYTES + 5, 'L'));
  texts.push_back("after the long one");
  std::vector<uint32_t> indexes;
  for (const std::string& t : texts) indexes.push_back(pool.intern(t));
  EXPECT_GT(pool.page_count(), 3u);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(indexes[i], i);
    ASSERT_EQ(pool.text(indexes[i]), texts[i]) << i;
  }
  pool.finish_loading();
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(pool.text(indexes[i]), texts[i]) << i;
}

// Reading through cursors gives every text exactly as text(index) does,
// whatever the order: one column in order, two columns interleaved (each
// with its own cursor), backwards, strides past a group, and at random,
// over texts of every prefix length that end pages and one of a page of its
// own, read while the pool still grows and after it has finished.
TEST(StringPool, CursorsReadWhatTheIndexReads) {
  StringPool pool;
  std::vector<std::string> texts;
  for (size_t i = 0; i < 3000; ++i) {
    const size_t length = (i * 53) % 400;
    texts.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
    if (i == 1500) texts.push_back(std::string(StringPool::PAGE_BYTES + 3, 'L'));
    if (i == 970) texts.push_back("");
  }
  // Each text read as soon as it is interned: the cursor stands at the end
  // of the last page when the next text begins there or on a new page.
  StringPool::TextCursor growing;
  for (const std::string& t : texts) {
    const uint32_t index = pool.intern(t);
    ASSERT_EQ(pool.text(index, growing), t) << index;
  }
  ASSERT_EQ(pool.size(), texts.size());
  ASSERT_GT(pool.page_count(), 3u);
  const auto n = static_cast<uint32_t>(texts.size());

  struct Order {
    const char* name;
    std::vector<uint32_t> indexes;
    uint32_t columns;  // cursors, used in turn
  };
  std::vector<Order> orders = {{"ascending", {}, 1}, {"two columns", {}, 2},
                               {"descending", {}, 1}, {"stride 17", {}, 1},
                               {"random", {}, 3}};
  for (uint32_t i = 0; i < n; ++i) {
    orders[0].indexes.push_back(i);
    orders[1].indexes.push_back(i % 2 == 0 ? i / 2 : n / 2 + i / 2);
    orders[2].indexes.push_back(n - 1 - i);
    orders[3].indexes.push_back(static_cast<uint32_t>((uint64_t{i} * 17) % n));
    orders[4].indexes.push_back(static_cast<uint32_t>((uint64_t{i} * 2654435761u) % n));
  }
  for (int finished = 0; finished < 2; ++finished) {
    if (finished) pool.finish_loading();
    for (const Order& order : orders) {
      std::vector<StringPool::TextCursor> cursors(order.columns);
      for (size_t k = 0; k < order.indexes.size(); ++k) {
        const uint32_t index = order.indexes[k];
        ASSERT_EQ(pool.text(index, cursors[k % order.columns]), texts[index])
            << order.name << " at " << k << (finished ? ", finished" : "");
      }
    }
  }
  StringPool::TextCursor cursor;
  EXPECT_EQ(pool.text(n, cursor), "");
}

// A few million distinct texts (a bounded stand-in for tens of millions):
// every one keeps its index, repeats are found, and the memory stays near
// the bytes of the texts: a short length prefix, a share of a remembered
// position, and no per-text allocation.
TEST(StringPool, MillionsOfTextsStayCompact) {
  constexpr uint32_t COUNT = 1'000'000;
  StringPool pool;
  size_t text_bytes = 0;
  char buffer[32];
  for (uint32_t i = 0; i < COUNT; ++i) {
    const int n = std::snprintf(buffer, sizeof buffer, "row %u text", i);
    text_bytes += static_cast<size_t>(n);
    ASSERT_EQ(pool.intern(std::string_view(buffer, static_cast<size_t>(n))), i);
  }
  for (uint32_t i = 0; i < COUNT; i += 9973) {
    const int n = std::snprintf(buffer, sizeof buffer, "row %u text", i);
    EXPECT_EQ(pool.intern(std::string_view(buffer, static_cast<size_t>(n))), i);
  }
  EXPECT_EQ(pool.size(), COUNT);
  pool.finish_loading();
  EXPECT_EQ(pool.text(COUNT - 1), "row 999999 text");
  EXPECT_EQ(pool.text(500'003), "row 500003 text");
  EXPECT_LE(pool.memory_bytes(), text_bytes + COUNT * 2);
}

TEST(StringPool, BatchInterningMatchesOneByOne) {
  StringPool pool;
  pool.intern("b");
  std::vector<std::string_view> texts = {"a", "b", "a", "", "c", "b"};
  std::vector<uint32_t> indexes;
  pool.intern_all(texts, indexes);
  EXPECT_EQ(indexes, (std::vector<uint32_t>{1, 0, 1, 2, 3, 0}));
}

// Batches large enough to grow the table, with texts repeated within and
// across batches and hashes that collide: each text gets the index that
// interning one by one gives it.
TEST(StringPool, LargeCollidingBatchesMatchOneByOne) {
  for (StringPool::HashFunction hash : {constant_hash, length_hash}) {
    StringPool batched(hash);
    StringPool single(hash);
    std::vector<std::string> owned;
    for (int batch = 0; batch < 3; ++batch) {
      owned.clear();
      for (int i = 0; i < 1500; ++i) {
        owned.push_back("t" + std::to_string((i * 7 + batch * 500) % 2500));
      }
      const std::vector<std::string_view> texts(owned.begin(), owned.end());
      std::vector<uint32_t> indexes;
      batched.intern_all(texts, indexes);
      ASSERT_EQ(indexes.size(), texts.size());
      for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(indexes[i], single.intern(texts[i])) << batch << " " << texts[i];
        ASSERT_EQ(batched.text(indexes[i]), texts[i]);
      }
    }
    EXPECT_EQ(batched.size(), single.size());
  }
}

// The pool's texts live in its pages alone: moving the pool hands over every
// page, and the moved-to pool reads and interns as before.
TEST(StringPool, MovingHandsOverEveryPage) {
  StringPool pool;
  for (int i = 0; i < 100000; ++i) pool.intern("text " + std::to_string(i));
  const size_t pages = pool.page_count();
  StringPool moved(std::move(pool));
  EXPECT_EQ(moved.page_count(), pages);
  EXPECT_EQ(moved.text(99999), "text 99999");
  EXPECT_EQ(moved.intern("text 5"), 5u);
}

}  // namespace
}  // namespace lumacel
