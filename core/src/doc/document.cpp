#include "doc/document.h"

#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "doc/file_metadata.h"
#include "util/utf8.h"

namespace lumacel {

namespace {

std::string last_component(const std::string& path) {
  return utf8_lossy(std::filesystem::path(path).filename().native());
}

// The listed sheets and the one to show first: the workbook's active tab
// when it is listed and not hidden, else the first sheet not hidden, else
// (all hidden) the first listed one.
Document::Listing list_sheets(const std::vector<SheetEntry>& sheets, uint64_t active_tab) {
  Document::Listing listing;
  listing.sheet_count = sheets.size();
  for (size_t i = 0; i < sheets.size(); ++i) {
    const SheetEntry& entry = sheets[i];
    if (entry.visibility == SheetVisibility::VeryHidden) continue;
    listing.sheet_list.push_back(
        SheetInfo{i, entry.name, entry.visibility == SheetVisibility::Hidden});
  }
  const SheetInfo* active = nullptr;
  for (const SheetInfo& info : listing.sheet_list) {
    if (info.index == active_tab && !info.hidden) active = &info;
  }
  for (const SheetInfo& info : listing.sheet_list) {
    if (!active && !info.hidden) active = &info;
  }
  if (!active && !listing.sheet_list.empty()) active = &listing.sheet_list.front();
  if (active) listing.active = active->index;
  return listing;
}

// The Excel reader's workbook as a sheet source: it loads every sheet itself.
class ExcelSource final : public SheetSource {
 public:
  explicit ExcelSource(std::shared_ptr<ExcelWorkbook> workbook) : workbook_(std::move(workbook)) {}

  bool hand_off(uint64_t sheet, const std::shared_ptr<SheetState>& state) override {
    workbook_->load_sheet(sheet, state);
    return true;
  }

  ReadResult<void> load(uint64_t, SheetState&, FormatSlot&) override {
    return fail(ReadError::parse("this workbook's sheets are read through Excel"));
  }

  void close() override { workbook_->close_workbook(); }

 private:
  std::shared_ptr<ExcelWorkbook> workbook_;
};

}  // namespace

Document::Document(Passkey, std::string path, FileIdentity identity, DocumentKind kind,
                   std::unique_ptr<SheetSource> source, Listing listing, bool date1904)
    : path_(std::move(path)),
      file_name_(last_component(path_)),
      identity_(identity),
      kind_(kind),
      source_(std::move(source)),
      shared_strings_(source_->shared_strings()),
      sheet_list_(std::move(listing.sheet_list)),
      sheet_count_(listing.sheet_count),
      active_(listing.active),
      date1904_(date1904) {}

Result<std::shared_ptr<Document>, OpenFailure> Document::create(
    std::string path, FileIdentity identity, DocumentKind kind,
    std::unique_ptr<SheetSource> source, const std::vector<SheetEntry>& sheets,
    uint64_t active_tab, bool date1904) {
  Listing listing = list_sheets(sheets, active_tab);
  if (listing.sheet_list.empty()) {
    return fail(OpenFailure{OpenProblem::Corrupt, "workbook has no visible sheets"});
  }
  return std::make_shared<Document>(Passkey{}, std::move(path), identity, kind,
                                    std::move(source), std::move(listing), date1904);
}

std::optional<uint64_t> Document::modified_ms() const {
  return unix_ms_from_ticks(identity_.modified);
}

OpenResult Document::open_result() const {
  OpenResult result;
  result.path = path_;
  result.file_name = file_name_;
  result.size = size();
  result.modified_ms = modified_ms();
  result.sheets = sheet_list_;
  result.active = active_;
  // Every form renders through the workbook's own number formats now, so
  // no document falls back to the basic two-format table.
  result.basic_formats = false;
  result.is_protected = is_protected();
  return result;
}

void Document::cancel_load(uint64_t sheet) {
  if (auto state = sheet_state(sheet)) state->cancelled.store(true, std::memory_order_relaxed);
}

FileState Document::file_state() const {
  auto now = read_file_identity(path_);
  if (!now) return FileState{};
  const bool changed = now->size != identity_.size || !identity_.modified ||
                       now->modified != identity_.modified;
  return FileState{changed ? FileStateKind::Changed : FileStateKind::Same,
                   unix_ms_from_ticks(now->modified), now->size};
}

void Document::close() {
  {
    std::lock_guard lock(states_mutex_);
    for (auto& [index, state] : states_) state->cancelled.store(true, std::memory_order_relaxed);
  }
  copy_cancel.store(true, std::memory_order_relaxed);
  stats_generation.fetch_add(1, std::memory_order_relaxed);
  find_generation.fetch_add(1, std::memory_order_relaxed);
  view_generation.fetch_add(1, std::memory_order_relaxed);

  std::vector<Loader> loaders;
  bool first = false;
  {
    std::lock_guard lock(loaders_mutex_);
    first = !closed_;
    closed_ = true;
    loaders.swap(loaders_);
  }
  // Every load was told to stop above; each ends at its next row or batch.
  for (Loader& loader : loaders) {
    if (loader.thread.get_id() == std::this_thread::get_id()) {
      loader.thread.detach();  // never joins itself; cannot happen today
    } else {
      loader.thread.join();
    }
  }
  if (first) source_->close();
  if (shared_strings_) shared_strings_->stop_loading();
}

Document::~Document() { close(); }

std::shared_ptr<SheetState> Document::sheet_state(uint64_t sheet) const {
  std::lock_guard lock(states_mutex_);
  auto found = states_.find(sheet);
  return found == states_.end() ? nullptr : found->second;
}

std::shared_ptr<const View> Document::view(uint64_t sheet) const {
  std::lock_guard lock(views_mutex_);
  auto found = views_.find(sheet);
  return found == views_.end() ? nullptr : found->second;
}

void Document::store_view(uint64_t sheet, std::shared_ptr<const View> view) {
  std::lock_guard lock(views_mutex_);
  views_[sheet] = std::move(view);
}

void Document::remove_view(uint64_t sheet) {
  std::lock_guard lock(views_mutex_);
  views_.erase(sheet);
}

bool Document::store_view_if_current(uint64_t sheet, std::shared_ptr<const View> view,
                                     uint64_t generation) {
  std::lock_guard lock(views_mutex_);
  if (view_generation.load() != generation) return false;
  views_[sheet] = std::move(view);
  return true;
}

void Document::clear_view(uint64_t sheet) {
  std::lock_guard lock(views_mutex_);
  view_generation.fetch_add(1);
  views_.erase(sheet);
}

CellRenderer Document::renderer() const {
  return CellRenderer(formats(), shared_strings_, date1904_);
}

Result<std::shared_ptr<Document>, OpenFailure> open_excel_document(
    const std::string& path, const FileIdentity& identity, const std::vector<SheetEntry>& sheets,
    uint64_t active_tab, bool date1904, std::shared_ptr<ExcelWorkbook> workbook) {
  return Document::create(path, identity, DocumentKind::Excel,
                          std::make_unique<ExcelSource>(std::move(workbook)), sheets, active_tab,
                          date1904);
}

}  // namespace lumacel
