// Streams one entry: stored bytes straight from the file into the caller's
// buffer, deflated bytes through ISA-L's inflate. Both paths count the output
// against the declared size and check the CRC-32 when the last byte is out.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "zip/entry_stream.h"
#include "zip/file_reads.h"
#include "zip/zip_format.h"
#include "util/vector_state.h"

namespace lumacel::zip {

struct EntryReader::Impl {
  std::shared_ptr<const FileHandle> file;
  uint64_t next_input_offset = 0;  // where the next read of entry data starts
  uint64_t input_left = 0;         // entry data bytes not read from the file yet
  uint64_t declared_size = 0;
  uint64_t produced = 0;
  uint32_t expected_crc = 0;
  uint32_t crc = 0;
  bool finished = false;
  std::optional<std::string> error;
  // Deflated entries only.
  std::vector<uint8_t> input;
  std::unique_ptr<inflate_state> inflater;

  Result<size_t, std::string> copy_stored(std::span<uint8_t> out);
  Result<size_t, std::string> inflate(std::span<uint8_t> out);
  Result<void, std::string> refill_input();
  // One inflate call into the current output window; fails on bad data and
  // on a stream that cannot move (input exhausted, or none consumed).
  Result<void, std::string> inflate_step();
  // Inflates into a one-byte window until the stream ends; any byte that
  // comes out is more than the declared size.
  Result<void, std::string> expect_stream_end();
  Result<void, std::string> account(std::span<const uint8_t> bytes);
  Result<void, std::string> finish();
};

namespace {

constexpr size_t kMaxCall = std::numeric_limits<uint32_t>::max();

}  // namespace

// Adds freshly produced bytes to the count and the CRC.
Result<void, std::string> EntryReader::Impl::account(std::span<const uint8_t> bytes) {
  if (bytes.size() > declared_size - produced) {
    return fail(std::string("entry larger than its declared size"));
  }
  produced += bytes.size();
  if (!bytes.empty()) {
    crc = crc32_gzip_refl(crc, bytes.data(), bytes.size());
    clear_upper_vector_state();
  }
  return {};
}

Result<void, std::string> EntryReader::Impl::finish() {
  if (produced != declared_size) return fail(std::string("entry smaller than its declared size"));
  if (crc != expected_crc) return fail(std::string("crc mismatch"));
  finished = true;
  return {};
}

Result<size_t, std::string> EntryReader::Impl::copy_stored(std::span<uint8_t> out) {
  const uint64_t left = declared_size - produced;
  const auto n = static_cast<size_t>(std::min<uint64_t>(out.size(), left));
  const auto chunk = out.first(n);
  if (n > 0) {
    LUMACEL_TRY(read_exact(*file, next_input_offset, chunk));
    next_input_offset += n;
    input_left -= n;
    LUMACEL_TRY(account(chunk));
  }
  // The check runs with the last bytes, so a caller that stops reading at
  // the declared size still learns of a mismatch.
  if (produced == declared_size) LUMACEL_TRY(finish());
  return n;
}

Result<void, std::string> EntryReader::Impl::refill_input() {
  const auto n = static_cast<size_t>(std::min<uint64_t>(input.size(), input_left));
  const auto block = std::span<uint8_t>(input).first(n);
  LUMACEL_TRY(read_exact(*file, next_input_offset, block));
  next_input_offset += n;
  input_left -= n;
  inflater->next_in = block.data();
  inflater->avail_in = static_cast<uint32_t>(n);
  return {};
}

Result<void, std::string> EntryReader::Impl::inflate_step() {
  inflate_state& state = *inflater;
  if (state.avail_in == 0 && input_left > 0) LUMACEL_TRY(refill_input());
  const uint32_t in_before = state.avail_in;
  const uint32_t out_before = state.avail_out;
  const int status = isal_inflate(&state);
  clear_upper_vector_state();
  if (status != ISAL_DECOMP_OK) return fail(std::string("invalid deflate data"));
  if (state.block_state == ISAL_BLOCK_FINISH) return {};
  if (state.avail_in == in_before && state.avail_out == out_before) {
    if (state.avail_in == 0 && input_left == 0) return fail(std::string("entry data truncated"));
    // Input left and room to write, yet nothing moved: never spin on it.
    return fail(std::string("invalid deflate data"));
  }
  return {};
}

Result<void, std::string> EntryReader::Impl::expect_stream_end() {
  inflate_state& state = *inflater;
  uint8_t scratch = 0;
  while (state.block_state != ISAL_BLOCK_FINISH) {
    state.next_out = &scratch;
    state.avail_out = 1;
    LUMACEL_TRY(inflate_step());
    if (state.avail_out == 0) return fail(std::string("entry larger than its declared size"));
  }
  return {};
}

Result<size_t, std::string> EntryReader::Impl::inflate(std::span<uint8_t> out) {
  inflate_state& state = *inflater;
  // One byte of room past the declared size is enough to notice an entry
  // that inflates to more, without producing any further.
  const uint64_t room = std::min<uint64_t>(declared_size - produced, kMaxCall - 1) + 1;
  const auto limit = static_cast<uint32_t>(std::min<uint64_t>(out.size(), room));
  state.next_out = out.data();
  state.avail_out = limit;
  while (state.avail_out == limit && state.block_state != ISAL_BLOCK_FINISH) {
    LUMACEL_TRY(inflate_step());
  }
  const size_t n = limit - state.avail_out;
  LUMACEL_TRY(account(out.first(n)));
  // With the declared size reached, the stream must end right here; finding
  // that out now lets a caller that reads exactly that many bytes rely on
  // every check having run.
  if (produced == declared_size) LUMACEL_TRY(expect_stream_end());
  if (state.block_state == ISAL_BLOCK_FINISH) LUMACEL_TRY(finish());
  return n;
}

EntryReader::EntryReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EntryReader::EntryReader(EntryReader&&) noexcept = default;
EntryReader& EntryReader::operator=(EntryReader&&) noexcept = default;
EntryReader::~EntryReader() = default;

uint64_t EntryReader::uncompressed_size() const { return impl_->declared_size; }

Result<size_t, std::string> EntryReader::read(std::span<uint8_t> out) {
  Impl& impl = *impl_;
  if (impl.error) return fail(*impl.error);
  if (impl.finished || out.empty()) return size_t{0};
  auto result = impl.inflater ? impl.inflate(out) : impl.copy_stored(out);
  if (!result) impl.error = result.error();
  return result;
}

EntryReader make_entry_reader(std::shared_ptr<const FileHandle> file, uint64_t data_offset,
                              const Entry& entry) {
  auto impl = std::make_unique<EntryReader::Impl>();
  impl->file = std::move(file);
  impl->next_input_offset = data_offset;
  impl->input_left = entry.compressed_size;
  impl->declared_size = entry.uncompressed_size;
  impl->expected_crc = entry.crc32;
  if (entry.method == format::kMethodDeflated) {
    impl->input.resize(
        static_cast<size_t>(std::clamp<uint64_t>(entry.compressed_size, 1, kInputBlockSize)));
    impl->inflater = std::make_unique<inflate_state>();
    isal_inflate_init(impl->inflater.get());
    impl->inflater->crc_flag = ISAL_DEFLATE;
    impl->inflater->hist_bits = 0;
  }
  return EntryReader(std::move(impl));
}

}  // namespace lumacel::zip
