#include "doc/legacy_source.h"

#include <mutex>
#include <utility>

#include "format/format_table.h"
#include "locale/date_pattern.h"
#include "locale/system_patterns.h"
#include "store/sheet_writer.h"
#include "xls/store_fill.h"
#include "xls/workbook.h"

namespace lumacel {

namespace {

SheetVisibility visibility_of(xls::SheetVisibility visibility) {
  switch (visibility) {
    case xls::SheetVisibility::Visible: return SheetVisibility::Visible;
    case xls::SheetVisibility::Hidden: return SheetVisibility::Hidden;
    case xls::SheetVisibility::VeryHidden: break;
  }
  return SheetVisibility::VeryHidden;
}

OpenFailure problem(OpenProblem kind, std::string detail) { return {kind, std::move(detail)}; }

class LegacySource final : public SheetSource {
 public:
  explicit LegacySource(xls::Workbook workbook) : workbook_(std::move(workbook)) {}

  bool decrypted() const override { return workbook_.decrypted(); }

  ReadResult<void> load(uint64_t sheet, SheetState& state, FormatSlot& formats) override {
    // Built before any store lock is taken: the table's lock nests inside
    // the store's, never the other way round. Cells are stored with their XF
    // index as style, so the table is indexed the way a package's is.
    LUMACEL_TRY(formats.build_once(
        [&]() -> ReadResult<FormatTable> {
          return resolve_style_formats(workbook_.xf_formats(), workbook_.format_codes(),
                                       locale_date_pattern(), locale_system_patterns());
        },
        [&] { return LookTable(workbook_.cell_looks()); }));
    Result<xls::CellRange, std::string> range = fail(std::string("no such sheet"));
    {
      std::lock_guard lock(mutex_);
      // By position: two sheets may carry one name.
      range = workbook_.worksheet_range_at(sheet);
    }
    if (!range) return fail(ReadError::parse(range.error()));
    if (state.cancelled.load(std::memory_order_relaxed)) return fail(ReadError::cancelled());

    return write_sheet(state, [&](SheetWriter& writer) -> ReadResult<void> {
      if (xls::write_range(*range, writer, state.cancelled) == xls::FillEnd::Cancelled) {
        return fail(ReadError::cancelled());
      }
      return {};
    });
  }

 private:
  std::mutex mutex_;  // held only while the reader builds one sheet's range
  xls::Workbook workbook_;
};

}  // namespace

Result<LegacyOpening, OpenFailure> open_legacy_source(std::shared_ptr<const FileHandle> file,
                                                      const FileIdentity& identity,
                                                      std::optional<std::string_view> password) {
  auto opened = xls::Workbook::open(std::move(file), identity, password);
  if (!opened) {
    const xls::OpenError& error = opened.error();
    switch (error.kind) {
      case xls::OpenErrorKind::Password:
        return fail(OpenFailure{OpenProblem::Password, "password-protected .xls", true});
      case xls::OpenErrorKind::WrongPassword:
        return fail(OpenFailure{OpenProblem::Password, error.text, true});
      case xls::OpenErrorKind::Unsupported:
        return fail(problem(OpenProblem::Password, "password-protected .xls (" + error.text + ")"));
      case xls::OpenErrorKind::Io:
        return fail(problem(OpenProblem::Missing, error.text));
      case xls::OpenErrorKind::Corrupt:
        break;
    }
    return fail(problem(OpenProblem::Corrupt, error.text));
  }
  LegacyOpening opening;
  opening.date1904 = opened->date1904();
  const xls::BiffVersion version = opened->version();
  opening.unnamed_sheet = version == xls::BiffVersion::Biff2 ||
                          version == xls::BiffVersion::Biff3 ||
                          version == xls::BiffVersion::Biff4;
  for (const xls::SheetMeta& meta : opened->sheet_metadata()) {
    SheetEntry entry;
    entry.name = meta.name;
    entry.visibility = visibility_of(meta.visibility);
    opening.sheets.push_back(std::move(entry));
  }
  opening.source = std::make_unique<LegacySource>(std::move(opened).value());
  return opening;
}

}  // namespace lumacel
