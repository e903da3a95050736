/*
 * Does the tokenizing that the inline next() leaves over: incomplete or long markup, refills,
 * special sections and errors. step picks a handler by the bytes at begin_; a handler returns true
 * with an event filled, or false to make next() look again. When a construct is incomplete,
 * fill_more moves the unconsumed bytes to the front, may grow the buffer and reads on, so pointers
 * into the buffer are stale afterwards and the handler starts over from begin_. Comments, CDATA
 * and processing instructions change mode_ instead, and in_special carries on from there across
 * refills.
 */
#include "xml/xml_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "util/utf8.h"
#include "xml/byte_scan.h"
#include "xml/utf16_source.h"

namespace lumacel::xml {

namespace {

constexpr size_t kMinBuffer = 16;

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end an entity reference's name without its ';'.
constexpr bool breaks_entity(char c) { return is_space(c) || c == '<' || c == '&'; }

// A name as it may appear in an error text: valid UTF-8, and short.
std::string printable(std::string_view name) {
  // A name of 65 bytes shows its first 64 and "...", so a huge name cannot bloat the error text.
  constexpr size_t kMax = 64;
  if (name.size() <= kMax) return utf8_lossy(name);
  return utf8_lossy(name.substr(0, kMax)) + "...";
}

std::string at_byte(std::string_view what, uint64_t at) {
  std::string text(what);
  text += " at byte ";
  text += std::to_string(at);
  return text;
}

// 1: bytes [p, end) start with word; 0: they cannot; -1: too few bytes to say.
int starts_with(const char* p, const char* end, std::string_view word) {
  // With "<!D" buffered, "<!--" gives 0 because the third byte differs, while "<!DOCTYPE" gives -1
  // because all three bytes agree and more are needed.
  const size_t have = std::min(static_cast<size_t>(end - p), word.size());
  if (std::memcmp(p, word.data(), have) != 0) return 0;
  return have == word.size() ? 1 : -1;
}

// The '>' that ends a DOCTYPE declaration whose body starts at p, skipping
// quoted literals and, inside the internal subset, declarations, comments and
// processing instructions. Nothing declared there is ever expanded. nullptr
// when the declaration does not end before end.
const char* find_doctype_end(const char* p, const char* end) {
  bool in_subset = false;
  while (p < end) {
    const char c = *p;
    if (c == '"' || c == '\'') {
      p = static_cast<const char*>(std::memchr(p + 1, c, static_cast<size_t>(end - p - 1)));
      if (p == nullptr) return nullptr;
      ++p;
    } else if (in_subset && c == '<' && starts_with(p, end, "<!--") != 0) {
      // The test above also lets through -1, a cut-off "<!-"; it has to wait for more bytes, since
      // taking it for plain text could misread a quote inside the comment as a literal.
      if (end - p < 4) return nullptr;
      const char* q = p + 4;
      for (;;) {
        q = static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
        if (q == nullptr) return nullptr;
        // The distance of 6 keeps the opener's dashes from serving as the closer: in "<!--->" the
        // '>' is at 5 and does not count, in "<!---->" it is at 6 and does.
        if (q - p >= 6 && q[-1] == '-' && q[-2] == '-') break;
        ++q;
      }
      p = q + 1;
    } else if (in_subset && c == '<' && end - p >= 2 && p[1] == '?') {
      const char* q = p + 2;
      for (;;) {
        q = static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
        if (q == nullptr) return nullptr;
        if (q - p >= 3 && q[-1] == '?') break;
        ++q;
      }
      p = q + 1;
    } else if (c == '[' && !in_subset) {
      in_subset = true;
      ++p;
    } else if (c == ']' && in_subset) {
      in_subset = false;
      ++p;
    } else if (c == '>' && !in_subset) {
      // Inside the subset a '>' only ends an inner declaration and is stepped over below.
      return p;
    } else {
      ++p;
    }
  }
  return nullptr;
}

}  // namespace

// Hands out the next piece of the view and shortens it, so the bytes must outlive the source. Once
// the view is empty the result is 0, the end of input.
Result<size_t, std::string> MemorySource::read(std::span<uint8_t> out) {
  const size_t n = std::min(out.size(), bytes_.size());
  if (n > 0) std::memcpy(out.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

Tokenizer::Tokenizer(Source& source, size_t buffer_size)
    : source_(&source), capacity_(std::max(buffer_size, kMinBuffer)) {
  // The slack lies past capacity_, which bounds what fill_more reads, so input bytes never land in
  // it.
  buffer_.resize(capacity_ + scan::kScanSlack);
}

bool Tokenizer::step(Event& event) {
  const char* p = data() + begin_;
  if (begin_ == end_) return at_end_of_buffer(event);
  if (*p == '<') {
    // A lone '<' cannot be told apart yet; the handlers below rely on p[1] being there.
    if (end_ - begin_ < 2) return more_or_fail(event, "unterminated tag");
    if (p[1] == '/') return end_tag(event);
    if (p[1] == '!' || p[1] == '?') return bang(event);
    return start_tag(event);
  }
  // Outside the root element an '&' goes to text, which skips it with the rest.
  if (*p == '&' && depth() > 0) return entity(event);
  return text(event);
}

// Clears the event so that no stale view survives, and returns true so a handler can return the
// call directly. Mode::Failed makes in_special repeat the error from then on.
bool Tokenizer::fail(Event& event, std::string message) {
  mode_ = Mode::Failed;
  error_ = std::move(message);
  event = Event{};
  event.type = EventType::Error;
  return true;
}

bool Tokenizer::fail_at(Event& event, std::string_view what, uint64_t at) {
  return fail(event, at_byte(what, at));
}

Tokenizer::Fill Tokenizer::fill_more() {
  if (eof_) return Fill::Eof;
  // Moving the bytes invalidates the views in the last event. consumed_before_ grows by what
  // begin_ loses, so offset() stays the same.
  if (begin_ > 0) {
    std::memmove(data(), data() + begin_, end_ - begin_);
    consumed_before_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  // After the move this holds only if the whole buffer is one unconsumed stretch, so growth is the
  // only way on. Capacity doubles, 8 KiB to 16 KiB and so on, up to kMaxTagSize.
  if (end_ == capacity_) {
    if (capacity_ >= kMaxTagSize) {
      error_ = at_byte("tag larger than 16 MiB", consumed_before_);
      return Fill::Failed;
    }
    capacity_ = std::min(capacity_ * 2, kMaxTagSize);
    buffer_.resize(capacity_ + scan::kScanSlack);
  }
  const size_t before = end_;
  // Sources may return short pieces. Reading until full or at the end also gives the first fill
  // the two bytes that detect_utf16 needs, if the input has them.
  while (end_ < capacity_) {
    auto* out = reinterpret_cast<uint8_t*>(data() + end_);
    auto got = source_->read(std::span<uint8_t>(out, capacity_ - end_));
    if (!got) {
      error_ = std::move(got).error();
      return Fill::Failed;
    }
    if (*got == 0) {
      eof_ = true;
      break;
    }
    end_ += std::min(*got, capacity_ - end_);
  }
  if (!sniffed_) [[unlikely]] {
    // Set before the call below, so the nested fill_more does not sniff the decoded bytes again.
    sniffed_ = true;
    if (decode_utf16()) return fill_more();
  }
  // Bytes that arrived just before the end still count as Data; Eof is reported when a fill gains
  // nothing.
  return end_ > before ? Fill::Data : Fill::Eof;
}

bool Tokenizer::decode_utf16() {
  // Only the very first fill holds the document's first bytes.
  if (consumed_before_ != 0 || begin_ != 0) return false;
  const std::span<const uint8_t> head(reinterpret_cast<const uint8_t*>(data()), end_);
  const Utf16Start start = detect_utf16(head);
  if (start.order == Utf16Order::None) return false;
  // The decoder takes over the bytes after the mark and keeps reading the caller's source, which
  // must therefore outlive the tokenizer.
  decoded_ = std::make_unique<Utf16Source>(*source_, start.order, head.subspan(start.mark));
  source_ = decoded_.get();
  // The raw bytes are dropped because they come back as UTF-8. A short document may already have
  // hit the end of the raw source, so eof_ is cleared or its decoded text would never be read.
  // Offsets from here on count UTF-8 bytes.
  end_ = 0;
  eof_ = false;
  return true;
}

std::string_view Tokenizer::peek(size_t want) {
  // The result can be shorter than want, near the end of input or when the buffer is full. A
  // refill here moves the buffer, so views from the last event must be used before peeking.
  if (mode_ != Mode::Content) return {};
  // A read error is met again, and reported, by the next call to next().
  if (end_ - begin_ < want && can_refill_in_place()) (void)fill_more();
  return {data() + begin_, end_ - begin_};
}

bool Tokenizer::more_or_fail(Event& event, std::string_view what) {
  switch (fill_more()) {
    case Fill::Data:
      return false;
    case Fill::Eof:
      // begin_ still stands at the start of the construct, so the error points there and not at
      // the end of input.
      return fail_at(event, what, offset());
    case Fill::Failed:
      break;
  }
  return fail(event, std::move(error_));
}

bool Tokenizer::at_end_of_buffer(Event& event) {
  switch (fill_more()) {
    case Fill::Data:
      return false;
    case Fill::Failed:
      return fail(event, std::move(error_));
    case Fill::Eof:
      break;
  }
  // Elements still open make the end an error; the innermost one is named.
  if (depth() > 0) {
    return fail_at(event, "end of input inside element <" + printable(open_.innermost()) + ">",
                   offset());
  }
  mode_ = Mode::Done;
  event = Event{};
  event.type = EventType::EndOfInput;
  return true;
}

bool Tokenizer::text(Event& event) {
  const char* p = data() + begin_;
  const char* end = data() + end_;
  if (depth() == 0) {
    // Outside the root element: skipped, '&' included.
    const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
    begin_ = lt == nullptr ? end_ : static_cast<size_t>(static_cast<const char*>(lt) - data());
    return false;
  }
  const char* stop = scan::find_either(p, end, '<', '&');
  // At the end of input the remaining text is handed out as it is, and the next step then reports
  // the open element.
  if (stop == end && !eof_) {
    if (can_refill_in_place()) {
      // Move the partial text to the front and read on: most text then
      // arrives in one piece.
      if (fill_more() == Fill::Failed) return fail(event, std::move(error_));
      // This covers Eof too: eof_ is now set, so the next pass skips this branch and emits the
      // text.
      return false;
    }
    // The buffer is full of text: hand it out, less a sequence cut at its end.
    stop = scan::utf8_safe_cut(p, end);
    // An empty piece would make no progress, so the full buffer is grown instead.
    if (stop == p) return more_or_fail(event, "unterminated text");
  }
  set_text(event, EventType::Text, std::string_view(p, static_cast<size_t>(stop - p)));
  begin_ = static_cast<size_t>(stop - data());
  return true;
}

bool Tokenizer::entity(Event& event) {
  const char* p = data() + begin_;
  const char* end = data() + end_;
  const char* q = p + 1;
  while (q < end && *q != ';' && !breaks_entity(*q)) ++q;
  if (q == end) return more_or_fail(event, "unterminated entity reference");
  // "&lt " fails here at the offset of its '&'. The name itself is not checked: "&;" is reported
  // with an empty one.
  if (*q != ';') return fail_at(event, "unterminated entity reference", offset());
  set_element(event, EventType::EntityRef, std::string_view(p + 1, static_cast<size_t>(q - p - 1)),
              {});
  begin_ = static_cast<size_t>(q + 1 - data());
  return true;
}

bool Tokenizer::start_tag(Event& event) {
  const char* p = data() + begin_;
  const char* end = data() + end_;
  const char* close;
  if (!scan::short_tag(p, end, close)) {
    close = scan::find_tag_end(p + 1, end);
    if (close == nullptr) return more_or_fail(event, "unterminated tag");
  }
  // Tested once the tag is complete, since emit_start expects a name that is not empty.
  if (scan::ends_name(p[1])) return fail_at(event, "invalid element name", offset());
  if (depth() == 0 && root_closed_) {
    return fail_at(event, "element after the root element", offset());
  }
  // An empty element is not pushed onto open_, so the limits on open elements do not concern it.
  if (close[-1] != '/') {
    if (depth() >= kMaxDepth) {
      return fail_at(event, "elements nested deeper than 10000", offset());
    }
    // close - p counts attributes as well, a cheap upper bound for the name that spares finding
    // its end.
    if (open_.bytes() + static_cast<size_t>(close - p) > kMaxTagSize) {
      return fail_at(event, "open element names longer than 16 MiB", offset());
    }
  }
  emit_start(event, p, close);
  return true;
}

bool Tokenizer::end_tag(Event& event) {
  const char* p = data() + begin_;
  const char* end = data() + end_;
  const size_t avail = end_ - begin_;
  if (depth() > 0) {
    // The common case, </name> naming the open element, costs one compare.
    const size_t length = open_.innermost().size();
    // For an open "row", length is 3: "</row>" needs 6 bytes and its '>' sits at p[5].
    if (avail >= length + 3 && p[length + 2] == '>' && open_.innermost_starts(p + 2)) {
      set_element(event, EventType::EndElement, std::string_view(p + 2, length), {});
      begin_ += length + 3;
      pop_element();
      return true;
    }
  }
  const auto* close =
      static_cast<const char*>(std::memchr(p + 2, '>', static_cast<size_t>(end - p - 2)));
  if (close == nullptr) return more_or_fail(event, "unterminated end tag");
  // The loop needs no bound, as the '>' at close ends a name.
  const char* name_end = p + 2;
  while (!scan::ends_name(*name_end)) ++name_end;
  const std::string_view name(p + 2, static_cast<size_t>(name_end - p - 2));
  if (name.empty()) return fail_at(event, "invalid element name", offset());
  // "</row >" is accepted; anything but whitespace before the '>' is not.
  for (const char* q = name_end; q < close; ++q) {
    if (!is_space(*q)) return fail_at(event, "malformed end tag", offset());
  }
  if (depth() == 0) {
    return fail_at(event, "end tag </" + printable(name) + "> without start tag", offset());
  }
  if (name != open_.innermost()) {
    return fail_at(event, "mismatched end tag </" + printable(name) + ">", offset());
  }
  set_element(event, EventType::EndElement, name, {});
  begin_ = static_cast<size_t>(close + 1 - data());
  pop_element();
  return true;
}

// <? ... ?>, <!-- ... -->, <![CDATA[ ... ]]> and <!DOCTYPE ... >.
bool Tokenizer::bang(Event& event) {
  const char* p = data() + begin_;
  const char* end = data() + end_;
  // Enters a construct whose content streams through the buffer.
  const auto enter = [this](Mode mode, size_t opener) {
    mode_ = mode;
    // Taken before begin_ moves past the opener, so that an unterminated section is reported where
    // it starts.
    special_start_ = offset();
    begin_ += opener;
    return false;
  };
  if (p[1] == '?') return enter(Mode::Pi, 2);
  const int comment = starts_with(p, end, "<!--");
  if (comment == 1) return enter(Mode::Comment, 4);
  const int cdata = starts_with(p, end, "<![CDATA[");
  if (cdata == 1) return enter(Mode::CData, 9);
  const int doctype_start = starts_with(p, end, "<!DOCTYPE");
  if (doctype_start == 1) return doctype(event);
  // A single -1 keeps the question open: "<!DOC" rules out the first two openers but may still
  // become a DOCTYPE.
  if (comment == 0 && cdata == 0 && doctype_start == 0) {
    return fail_at(event, "invalid markup", offset());
  }
  return more_or_fail(event, "invalid markup");
}

bool Tokenizer::doctype(Event& event) {
  const char* p = data() + begin_;
  // Skips the nine bytes of "<!DOCTYPE". A declaration that is not yet complete is scanned again
  // from here after each refill, so it has to fit in the buffer as a whole.
  const char* close = find_doctype_end(p + 9, data() + end_);
  if (close == nullptr) return more_or_fail(event, "unterminated DOCTYPE");
  begin_ = static_cast<size_t>(close + 1 - data());
  return false;
}

// Continues a CDATA section, comment or processing instruction, which may be
// far larger than the buffer: their content streams through it.
bool Tokenizer::in_special(Event& event) {
  if (mode_ == Mode::Done || mode_ == Mode::Failed) {
    event = Event{};
    event.type = mode_ == Mode::Done ? EventType::EndOfInput : EventType::Error;
    return true;
  }
  const char* p = data() + begin_;
  const char* end = data() + end_;
  // Each ends at a '>' preceded by its closing characters.
  const size_t tail = mode_ == Mode::Pi ? 1 : 2;
  const char mark = mode_ == Mode::Pi ? '?' : mode_ == Mode::Comment ? '-' : ']';
  const char* close = nullptr;
  // Starting tail bytes in keeps q[-1] and q[-2] within the content, as begin_ is already past the
  // opener; "<!-->" therefore does not close itself.
  for (const char* q = p + tail; q < end;) {
    q = static_cast<const char*>(std::memchr(q, '>', static_cast<size_t>(end - q)));
    if (q == nullptr) break;
    if (q[-1] == mark && (tail == 1 || q[-2] == mark)) {
      close = q;
      break;
    }
    ++q;
  }
  const bool report = mode_ == Mode::CData && depth() > 0;
  if (close != nullptr) {
    const char* content_end = close - tail;
    begin_ = static_cast<size_t>(close + 1 - data());
    mode_ = Mode::Content;
    // Skipped sections and an empty CDATA section give no event.
    if (!report || content_end == p) return false;
    set_text(event, EventType::CData, std::string_view(p, static_cast<size_t>(content_end - p)));
    return true;
  }
  if (report && !can_refill_in_place() && !eof_) {
    // The buffer (at least 16 bytes) is full of CDATA content: hand out what
    // cannot be part of the terminator.
    const char* cut = scan::utf8_safe_cut(p, end - tail);
    if (cut > p) {
      set_text(event, EventType::CData, std::string_view(p, static_cast<size_t>(cut - p)));
      // mode_ stays CData, so the next call resumes here. The last two bytes remain buffered
      // because they may be the "]]" of a terminator whose '>' has not arrived.
      begin_ = static_cast<size_t>(cut - data());
      return true;
    }
  }
  // With 100 unread comment bytes begin_ moves to end_ - 2. That frees room for the refill, so
  // skipped content does not grow the buffer however long it is.
  if (!report) {
    // Skipped content: keep only what may start the terminator.
    begin_ = std::max(begin_, end_ - std::min(end_ - begin_, tail));
  }
  switch (fill_more()) {
    case Fill::Data:
      return false;
    case Fill::Failed:
      return fail(event, std::move(error_));
    case Fill::Eof:
      break;
  }
  const char* what = mode_ == Mode::Pi        ? "unterminated processing instruction"
                     : mode_ == Mode::Comment ? "unterminated comment"
                                              : "unterminated CDATA section";
  // begin_ may have moved far into the content by now, hence the saved offset.
  return fail_at(event, what, special_start_);
}

}  // namespace lumacel::xml
