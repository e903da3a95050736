// Reading one package part as XML: the part's bytes stream out of the ZIP
// archive into the pull tokenizer, optionally counted as they go so that a
// loading sheet can report how far it has got.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "util/result.h"
#include "package/read_error.h"
#include "xml/xml_tokenizer.h"
#include "zip/zip_archive.h"

namespace lumacel {

// Buffer sizes: small parts (relationships, workbook, styles) and the large
// streamed ones (worksheets, shared strings).
inline constexpr size_t kSmallPartBuffer = 8 * 1024;
inline constexpr size_t kLargePartBuffer = 256 * 1024;
// Buffers of kLargePartBuffer a worksheet part is inflated ahead into.
inline constexpr size_t kReadAheadBuffers = 4;

// An xml::Source over a ZIP entry. When counter is given, every read adds the
// number of bytes it returned.
class EntrySource final : public xml::Source {
 public:
  explicit EntrySource(zip::EntryReader reader, std::atomic<uint64_t>* counter = nullptr)
      : reader_(std::move(reader)), counter_(counter) {}

  Result<size_t, std::string> read(std::span<uint8_t> out) override {
    auto n = reader_.read(out);
    if (n && counter_ != nullptr) counter_->fetch_add(*n, std::memory_order_relaxed);
    return n;
  }

 private:
  zip::EntryReader reader_;
  std::atomic<uint64_t>* counter_;
};

// Opens the part stored under exactly this name; failure is a Zip error.
ReadResult<EntrySource> open_part(const zip::Archive& archive, std::string_view stored_name,
                                  std::atomic<uint64_t>* counter = nullptr);

// Calls visit(event) for every start, empty and end element of a part read
// through an 8 KiB buffer. visit returns true to go on, false to stop early,
// or an error, which is returned. A syntax error is an Xml error.
template <class Visit>
ReadResult<bool> visit_elements(const zip::Archive& archive, std::string_view stored_name,
                                Visit&& visit) {
  auto source = open_part(archive, stored_name);
  if (!source) return fail(std::move(source).error());
  xml::Tokenizer tokenizer(*source, kSmallPartBuffer);
  xml::Event event;
  for (;;) {
    switch (tokenizer.next(event)) {
      case xml::EventType::StartElement:
      case xml::EventType::EmptyElement:
      case xml::EventType::EndElement: {
        ReadResult<bool> go_on = visit(event);
        if (!go_on) return go_on;
        if (!*go_on) return true;
        break;
      }
      case xml::EventType::EndOfInput:
        return true;
      case xml::EventType::Error:
        return fail(ReadError::xml(tokenizer.error()));
      default:
        break;
    }
  }
}

}  // namespace lumacel
