#include "documents/document_commands.h"

#include "commands/handler_support.h"
#include "commands/records_json.h"
#include "documents/file_info.h"

namespace lumacel::host::commands {

CommandResult open_and_register(HostContext& context, const std::string& path,
                                std::optional<std::string_view> password) {
  auto opened = lumacel::open_file(path, password);
  if (!opened) return fail(Rejection(opened.error()));
  std::shared_ptr<Document> document = std::move(opened).value();
  const uint32_t id = context.app.add(document);
  // A list that cannot be written never fails the open. The recent entry
  // holds the path only: a password is never stored.
  (void)context.recent.record(
      Recent{document->path(), document->file_name(), document->size(), now_unix_ms()});
  Json result = document->open_result();
  result["tab"] = id;
  return Reply::json(std::move(result));
}

CommandResult open_file(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(path, args.string("path"));
  return open_and_register(context, path, std::nullopt);
}

CommandResult switch_doc(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(id, args.u32("id"));
  auto switched = context.app.switch_to(id);
  if (!switched) return reject(switched.error());
  return reply_null();
}

CommandResult close_doc(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(id, args.u32("id"));
  context.app.close(id);
  return reply_null();
}

CommandResult load_sheet(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(sheet, args.u64("sheet"));
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  auto loaded = document->load_sheet(sheet);
  if (!loaded) return reject(loaded.error().text());
  return reply_null();
}

CommandResult cancel_load(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(sheet, args.u64("sheet"));
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  document->cancel_load(sheet);
  return reply_null();
}

CommandResult status(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(sheet, args.u64("sheet"));
  LUMACEL_TRY_ASSIGN(from, args.u64("from"));
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  return Reply::json(Json(document->status(sheet, from)));
}

// {"rows": [row, ...], "points": [height, ...]}: the rows of a height of
// their own from position from of the sheet's list, in file order.
CommandResult row_heights(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(sheet, args.u64("sheet"));
  LUMACEL_TRY_ASSIGN(from, args.u64("from"));
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  Json rows = Json::array();
  Json points = Json::array();
  for (const RowHeight& height : document->row_heights(sheet, from)) {
    rows.push_back(height.row);
    points.push_back(height.twips / 20.0);
  }
  Json result = Json::object();
  result["rows"] = std::move(rows);
  result["points"] = std::move(points);
  return Reply::json(std::move(result));
}

CommandResult cell_looks(HostContext& context, const CommandArgs&) {
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  const std::shared_ptr<const LookTable> table = document->looks();
  Json looks = Json::array();
  if (table) {
    for (const CellLook& look : table->looks()) looks.push_back(Json(look));
  }
  Json result = Json::object();
  result["ready"] = table != nullptr;
  result["looks"] = std::move(looks);
  return Reply::json(std::move(result));
}

CommandResult read_window(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(sheet, args.u64("sheet"));
  LUMACEL_TRY_ASSIGN(r0, args.u32("r0"));
  LUMACEL_TRY_ASSIGN(r1, args.u32("r1"));
  LUMACEL_TRY_ASSIGN(c0, args.u32("c0"));
  LUMACEL_TRY_ASSIGN(c1, args.u32("c1"));
  if (r1 > r0 && c1 > c0 && uint64_t{r1 - r0} * (c1 - c0) > kMaxWindowCells) {
    return reject("read_window: at most " + std::to_string(kMaxWindowCells) +
                  " cells can be read at once");
  }
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  return Reply::bytes(document->read_window(sheet, r0, r1, c0, c1));
}

CommandResult file_state(HostContext& context, const CommandArgs&) {
  LUMACEL_TRY_ASSIGN(document, context.app.current());
  return Reply::json(Json(document->file_state()));
}

QueryOptions query_options(const HostContext& context) {
  QueryOptions options;
  options.show_hidden = context.app.show_hidden.load();
  return options;
}

CommandResult set_show_hidden(HostContext& context, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(on, args.boolean("on"));
  context.app.show_hidden.store(on);
  return reply_null();
}

}  // namespace lumacel::host::commands
