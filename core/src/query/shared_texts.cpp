#include "query/shared_texts.h"

#include <algorithm>
#include <iterator>

#include "util/utf8.h"

namespace lumacel {

std::optional<std::string_view> SharedTexts::get(uint32_t index) {
  const Pages& pages = *pages_;
  // Most strings a row shows sit on a page it has just read: try those
  // first, the latest first, before searching every page.
  auto cached = cache_.end();
  size_t number = 0;
  for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
    const string_page::Page& page = *pages[it->page];
    if (index >= page.first && index - page.first < page.count()) {
      cached = std::prev(it.base());
      number = it->page;
      break;
    }
  }
  if (cached == cache_.end()) {
    // The last page whose first string is at or before index.
    const auto after = std::upper_bound(pages.begin(), pages.end(), uint64_t{index},
                                        [](uint64_t wanted, const SharedStringPool::PageHandle& p) {
                                          return wanted < p->first;
                                        });
    if (after == pages.begin()) return std::nullopt;
    number = static_cast<size_t>(after - pages.begin()) - 1;
    cached = std::find_if(cache_.begin(), cache_.end(),
                          [&](const Unpacked& entry) { return entry.page == number; });
  }
  const string_page::Page& page = *pages[number];
  const uint64_t k = index - page.first;
  if (k >= page.count()) return std::nullopt;

  if (cached == cache_.end()) {
    if (cache_.size() == kCachedPages) cache_.erase(cache_.begin());
    cache_.push_back(Unpacked{number, string_page::unpack(page)});
    cached = cache_.end() - 1;
  } else if (cached != cache_.end() - 1) {
    std::rotate(cached, cached + 1, cache_.end());
    cached = cache_.end() - 1;
  }
  const std::string_view raw = string_page::string_at(cached->text, page.ends, k);
  if (is_valid_utf8(raw)) return raw;
  decoded_.clear();
  append_utf8_lossy(decoded_, raw);
  return std::string_view(decoded_);
}

}  // namespace lumacel
