#include "store/sheet_writer.h"

namespace lumacel {

SheetWriter::SheetWriter(SheetState& state) : state_(state) { pending_.reserve(PENDING_ROOM); }

void SheetWriter::flush() {
  StoreWriteAccess store = state_.write_store();
  for (const PendingText& text : pending_texts_) {
    const uint32_t index =
        store->intern(std::string_view(text_bytes_).substr(text.offset, text.length));
    pending_[text.cell].word = CellValue::pooled_string(index).word();
  }
  pending_texts_.clear();
  text_bytes_.clear();
  auto appended = store->append_cells(pending_);
  if (!appended) error_ = std::move(appended).error();
  pending_.clear();  // keeps its room
  store->add_hidden_rows(pending_hidden_rows_);
  pending_hidden_rows_.clear();
  if (columns_.changed()) store->set_columns(columns_.build());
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
