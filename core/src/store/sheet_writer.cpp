#include "store/sheet_writer.h"

namespace lumacel {

SheetWriter::SheetWriter(SheetState& state) : state_(state) { pending_.reserve(PENDING_ROOM); }

void SheetWriter::flush() {
  StoreWriteAccess store = state_.write_store();
  batch_texts_.clear();
  for (const PendingText& text : pending_texts_) {
    batch_texts_.push_back(std::string_view(text_bytes_).substr(text.offset, text.length));
  }
  const size_t known_before = store->strings().size();
  store->intern_all(batch_texts_, batch_indexes_);
  for (size_t i = 0; i < pending_texts_.size(); ++i) {
    const uint32_t index = batch_indexes_[i];
    pending_[pending_texts_[i].cell].word = CellValue::pooled_string(index).word();
    // A text the pool held before this batch is one that repeats: it is
    // remembered. Texts seen once (an id, a note per row) are not, so they
    // never push the repeating ones out.
    if (index < known_before) recent_.remember(batch_texts_[i], index);
  }
  pending_texts_.clear();
  text_bytes_.clear();
  auto appended = store->append_cells(pending_);
  if (!appended) error_ = std::move(appended).error();
  pending_.clear();  // keeps its room
  if (!pending_blanks_.empty() || !pending_row_styles_.empty() ||
      !pending_column_styles_.empty()) [[unlikely]] {
    store->add_blanks(pending_blanks_, pending_row_styles_, pending_column_styles_);
    pending_blanks_.clear();
    pending_row_styles_.clear();
    pending_column_styles_.clear();
  }
  store->add_hidden_rows(pending_hidden_rows_);
  pending_hidden_rows_.clear();
  if (columns_.changed()) store->set_columns(columns_.build());
  state_.add_row_heights(pending_row_heights_);
  pending_row_heights_.clear();
  // Checked after the whole batch, so a batch is never split.
  if (exceeds_cell_limit(store->cells())) state_.truncated.store(true, std::memory_order_relaxed);
}

uint32_t SheetWriter::intern(std::string_view bytes) {
  return state_.write_store()->intern(bytes);
}

void SheetWriter::finish() {
  {
    StoreWriteAccess store = state_.write_store();
    if (columns_.changed()) store->set_columns(columns_.build());
    store->finish();
  }
  state_.done.store(true, std::memory_order_release);
}

void SheetWriter::fail(std::string_view text) {
  if (!text.empty()) state_.set_error(text);
  finish();
}

}  // namespace lumacel
