#include "query/view_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "query/column_cursor.h"
#include "query/shared_text_reader.h"
#include "query/text_fold.h"
#include "util/run_workers.h"

namespace lumacel {

namespace {

// Key classes in ascending order; Blank stays last in both directions.
enum KeyClass : uint8_t { kNumber, kText, kBool, kError, kBlank, kClasses };

// The text a shared-string cell shows when its string is not there.
constexpr std::string_view kMissingShared = "#string?";
constexpr uint64_t kPooledFlag = uint64_t{1} << 32;
constexpr uint32_t kNoEntry = UINT32_MAX;

struct Keyed {
  uint64_t key;
  uint32_t row;
};

// IEEE-754 total order as unsigned order: negatives (NaNs with the sign bit
// first) below -0 below +0 below positives below NaNs.
uint64_t total_order_key(uint64_t bits) {
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// Stable LSD radix sort by key, a byte at a time; a byte that is the same
// in every key is passed over.
void radix_sort(std::vector<Keyed>& items) {
  const size_t n = items.size();
  if (n < 2) return;
  std::vector<std::array<uint32_t, 256>> counts(8);
  for (auto& count : counts) count.fill(0);
  for (const Keyed& item : items) {
    for (unsigned d = 0; d < 8; ++d) ++counts[d][(item.key >> (8 * d)) & 0xFF];
  }
  std::vector<Keyed> other(n);
  for (unsigned d = 0; d < 8; ++d) {
    std::array<uint32_t, 256>& count = counts[d];
    if (std::find(count.begin(), count.end(), static_cast<uint32_t>(n)) != count.end()) continue;
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (const Keyed& item : items) other[count[(item.key >> (8 * d)) & 0xFF]++] = item;
    items.swap(other);
  }
}

// Stable counting sort by key, every key below range.
void counting_sort(std::vector<Keyed>& items, uint64_t range) {
  if (items.size() < 2) return;
  std::vector<uint32_t> start(range + 1, 0);
  for (const Keyed& item : items) ++start[item.key + 1];
  for (uint64_t k = 1; k <= range; ++k) start[k] += start[k - 1];
  std::vector<Keyed> out(items.size());
  for (const Keyed& item : items) out[start[item.key]++] = item;
  items.swap(out);
}

// Lower-cased copies of texts in blocks that never move once written.
class TextArena {
 public:
  // A lower-cased copy of text: ASCII in one pass over the bytes written in
  // place, anything else through the full Unicode mapping.
  std::string_view lowered(std::string_view text, std::string& scratch) {
    if (!is_ascii(text)) {
      fold_case_into(text, scratch);
      return copy(scratch);
    }
    char* out = room(text.size());
    lower_ascii(text, out);
    return {out, text.size()};
  }

 private:
  static constexpr size_t kBlockBytes = size_t{4} << 20;

  std::string_view copy(std::string_view text) {
    char* out = room(text.size());
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return {out, text.size()};
  }

  char* room(size_t bytes) {
    if (left_ < bytes) {
      const size_t size = std::max(kBlockBytes, bytes);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      next_ = blocks_.back().get();
      left_ = size;
    }
    char* out = next_;
    next_ += bytes;
    left_ -= bytes;
    return out;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

// The first 8 bytes of text as a big-endian number (zero padded), so that
// comparing two prefixes as numbers compares them byte by byte.
uint64_t prefix_key(std::string_view text) {
  if (text.size() >= 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data(), 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
  }
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
  return key;
}

// Texts of the column: the distinct sources its text cells point at (shared
// strings by index, sheet strings by index), their lower-cased texts and
// their ranks in byte order, equal texts sharing a rank.
class TextRanks {
 public:
  // rows bounds the number of entries the walk can make.
  TextRanks(const SheetStore& store, SharedTextReader* shared, size_t rows)
      : store_(store),
        shared_(shared),
        shared_entry_(shared ? shared->count() : 0, kNoEntry),
        pooled_entry_(store.strings().size(), kNoEntry) {
    // Reserved, not touched: only the pages the entries fill cost anything,
    // and the list is never copied as it grows.
    sources_.reserve(std::min(rows, shared_entry_.size() + pooled_entry_.size() + 2));
  }

  // The entry of a text key as the key walk makes them (a shared-string
  // index, or kPooledFlag and a sheet-string index), created on first use.
  uint32_t entry_of(uint64_t source) {
    const auto index = static_cast<uint32_t>(source);
    if (source & kPooledFlag) {
      // An index beyond the sheet's strings shows the empty text.
      return index < pooled_entry_.size() ? claim(pooled_entry_[index], source)
                                          : claim(beyond_pooled_, source);
    }
    return index < shared_entry_.size() ? claim(shared_entry_[index], source)
                                        : claim(missing_shared_, source);
  }

  // Reads and ranks the texts; answers the number of distinct texts. After
  // it, rank(entry) is the entry's rank.
  uint32_t rank_all(unsigned workers) {
    read_texts(workers);

    // Order the entries by their first 8 bytes, then each group of equal
    // prefixes by the bytes that follow, 8 at a time.
    std::vector<Keyed> items(texts_.size());
    for (uint32_t e = 0; e < items.size(); ++e) items[e] = Keyed{prefix_key(texts_[e]), e};
    radix_sort(items);
    refine_groups(std::span<Keyed>(items), 0);
    ranks_.assign(items.size(), 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0 && (items[i].key != items[i - 1].key ||
                    texts_[items[i].row] != texts_[items[i - 1].row])) {
        ++rank;
      }
      ranks_[items[i].row] = rank;
    }
    return items.empty() ? 0 : rank + 1;
  }

  uint32_t rank(uint32_t entry) const { return ranks_[entry]; }

 private:
  // Reads every entry's text, lower-cased, into texts_. The workers take
  // runs of shared-string indices (in index order, so each unpacks its pages
  // in turn) and then of sheet-string indices from one counter; each keeps
  // its own reader and arena, and writes only the entries of its runs.
  void read_texts(unsigned workers) {
    texts_.assign(sources_.size(), std::string_view());
    static constexpr size_t kRun = size_t{1} << 15;
    const size_t shared_runs = (shared_entry_.size() + kRun - 1) / kRun;
    const size_t runs = shared_runs + (pooled_entry_.size() + kRun - 1) / kRun;
    std::atomic<size_t> next_run{0};
    std::vector<TextArena> arenas(std::max(workers, 1u));
    run_workers(static_cast<unsigned>(arenas.size()), [&](unsigned worker) {
      // The workers' readers share one reader's budget of unpacked pages:
      // each walks its runs in index order and needs little more than a page.
      std::optional<SharedTextReader> own;
      if (shared_) own.emplace(shared_->sibling(SharedTextReader::kKeptBytes / arenas.size()));
      SharedTextReader* reader = own ? &*own : nullptr;
      TextArena& arena = arenas[worker];
      std::string scratch;
      for (size_t run = next_run++; run < runs; run = next_run++) {
        const bool pooled = run >= shared_runs;
        const std::vector<uint32_t>& entries = pooled ? pooled_entry_ : shared_entry_;
        const size_t first = (pooled ? run - shared_runs : run) * kRun;
        const size_t last = std::min(entries.size(), first + kRun);
        for (size_t index = first; index < last; ++index) {
          const uint32_t entry = entries[index];
          if (entry == kNoEntry) continue;
          texts_[entry] = arena.lowered(source_text(sources_[entry], reader), scratch);
        }
      }
    });
    std::string scratch;
    for (const uint32_t entry : {missing_shared_, beyond_pooled_}) {
      if (entry != kNoEntry) {
        texts_[entry] = arenas[0].lowered(source_text(sources_[entry], shared_), scratch);
      }
    }
    arenas_ = std::move(arenas);
  }

  // items is ordered by the 8 bytes of each text at depth (zero padded);
  // orders every run of equal keys in it by the whole text. Within such a
  // run, texts that end in those 8 bytes are the shorter ones and come
  // first, by length (the padding equals their missing bytes only when
  // those are zeros, so a shorter one is a prefix of a longer one); the
  // others go on with the next 8 bytes.
  static constexpr size_t kRefineBytes = 64;

  void refine_groups(std::span<Keyed> items, size_t depth) {
    const size_t end_of_chunk = depth + 8;
    for (size_t i = 0; i < items.size();) {
      size_t j = i + 1;
      while (j < items.size() && items[j].key == items[i].key) ++j;
      if (j - i > 1) {
        const std::span<Keyed> group = items.subspan(i, j - i);
        const auto longer = std::stable_partition(group.begin(), group.end(), [&](const Keyed& a) {
          return texts_[a.row].size() <= end_of_chunk;
        });
        std::sort(group.begin(), longer, [&](const Keyed& a, const Keyed& b) {
          return texts_[a.row].size() < texts_[b.row].size();
        });
        const std::span<Keyed> rest(longer, group.end());
        if (rest.size() > 1 && end_of_chunk >= kRefineBytes) {
          // Texts alike this far: compared whole, not followed 8 bytes (and
          // one call deeper) at a time.
          std::sort(rest.begin(), rest.end(), [&](const Keyed& a, const Keyed& b) {
            return texts_[a.row].substr(end_of_chunk) < texts_[b.row].substr(end_of_chunk);
          });
        } else if (rest.size() > 1) {
          for (Keyed& item : rest) item.key = prefix_key(texts_[item.row].substr(end_of_chunk));
          std::sort(rest.begin(), rest.end(),
                    [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
          refine_groups(rest, end_of_chunk);
        }
      }
      i = j;
    }
  }

  uint32_t claim(uint32_t& slot, uint64_t source) {
    if (slot == kNoEntry) {
      slot = static_cast<uint32_t>(sources_.size());
      sources_.push_back(source);
    }
    return slot;
  }

  std::string_view source_text(uint64_t source, SharedTextReader* reader) const {
    if (source & kPooledFlag) return store_.strings().text(static_cast<uint32_t>(source));
    if (reader) {
      if (auto text = reader->text(static_cast<uint32_t>(source))) return *text;
    }
    return kMissingShared;
  }

  const SheetStore& store_;
  SharedTextReader* shared_;
  std::vector<uint32_t> shared_entry_;  // by shared-string index
  std::vector<uint32_t> pooled_entry_;  // by sheet-string index
  uint32_t missing_shared_ = kNoEntry;  // every shared string not there
  uint32_t beyond_pooled_ = kNoEntry;   // every sheet string not there
  std::vector<uint64_t> sources_;       // by entry
  std::vector<TextArena> arenas_;         // one per worker that read texts
  std::vector<std::string_view> texts_;  // by entry, lower-cased, in arenas_
  std::vector<uint32_t> ranks_;          // by entry
};

}  // namespace

bool sort_view_rows(std::span<uint32_t> rows, const SheetStore& store, SharedTextReader* shared,
                    uint32_t col, bool descending, unsigned workers,
                    const std::function<bool()>& cancelled) {
  std::array<std::vector<Keyed>, kClasses> classes;
  // Room for every row in each class: only the pages a class fills are
  // ever touched, and none of them is copied as it grows.
  for (std::vector<Keyed>& items : classes) items.reserve(rows.size());
  TextRanks texts(store, shared, rows.size());
  {
    ColumnCursor cursor(store, col);
    for (const uint32_t row : rows) {
      if (!cursor.seek(row)) {
        classes[kBlank].push_back(Keyed{0, row});
        continue;
      }
      const uint64_t word = cursor.word();
      switch (cursor.kind()) {
        case StoredKind::Number:
          classes[kNumber].push_back(Keyed{total_order_key(word), row});
          break;
        case StoredKind::SharedString:
          classes[kText].push_back(Keyed{texts.entry_of(static_cast<uint32_t>(word)), row});
          break;
        case StoredKind::PooledString:
          classes[kText].push_back(
              Keyed{texts.entry_of(kPooledFlag | static_cast<uint32_t>(word)), row});
          break;
        case StoredKind::Bool:
          classes[kBool].push_back(Keyed{word != 0 ? 1u : 0u, row});
          break;
        case StoredKind::Error:
          classes[kError].push_back(Keyed{word & 0xFF, row});
          break;
        case StoredKind::NotCached:
          classes[kBlank].push_back(Keyed{0, row});
          break;
      }
    }
  }
  if (cancelled && cancelled()) return false;

  // Descending order is ascending order of the complemented keys, which
  // keeps rows with equal keys in ascending order.
  std::vector<Keyed>& numbers = classes[kNumber];
  if (descending) {
    for (Keyed& item : numbers) item.key = ~item.key;
  }
  radix_sort(numbers);
  if (cancelled && cancelled()) return false;

  std::vector<Keyed>& text = classes[kText];
  if (!text.empty()) {
    const uint32_t distinct = texts.rank_all(workers);
    for (Keyed& item : text) {
      const uint32_t rank = texts.rank(static_cast<uint32_t>(item.key));
      item.key = descending ? distinct - 1 - rank : rank;
    }
    counting_sort(text, distinct);
  }
  if (cancelled && cancelled()) return false;

  for (Keyed& item : classes[kBool]) item.key = descending ? 1 - item.key : item.key;
  counting_sort(classes[kBool], 2);
  for (Keyed& item : classes[kError]) item.key = descending ? 255 - item.key : item.key;
  counting_sort(classes[kError], 256);

  static constexpr std::array<KeyClass, kClasses> kAscending = {kNumber, kText, kBool, kError,
                                                                 kBlank};
  static constexpr std::array<KeyClass, kClasses> kDescending = {kError, kBool, kText, kNumber,
                                                                  kBlank};
  size_t at = 0;
  for (const KeyClass k : descending ? kDescending : kAscending) {
    for (const Keyed& item : classes[k]) rows[at++] = item.row;
  }
  return true;
}

}  // namespace lumacel
