#include "documents/excel_commands.h"

#include "commands/handler_support.h"
#include "doc/records_json.h"

namespace lumacel::host {

namespace {

CommandResult excel_available(HostContext&, const CommandArgs&) { return Reply::json(false); }

CommandResult excel_stage(HostContext&, const CommandArgs&) { return Reply::json("idle"); }

CommandResult excel_cancel(HostContext&, const CommandArgs&) { return reply_null(); }

CommandResult open_via_excel(HostContext&, const CommandArgs& args) {
  LUMACEL_TRY_ASSIGN(path, args.string("path"));
  LUMACEL_TRY_ASSIGN(password, args.optional_string("password"));
  (void)path;
  (void)password;
  return fail(Rejection(OpenFailure{OpenProblem::ExcelFailed, kNoExcelDetail}));
}

}  // namespace

void register_excel_commands(CommandRouter& router, HostContext& context) {
  const auto bind = [&context](auto handler) { return bind_handler(context, handler); };
  router.add("excel_available", CommandKind::Quick, bind(excel_available));
  router.add("excel_stage", CommandKind::Quick, bind(excel_stage));
  router.add("excel_cancel", CommandKind::Quick, bind(excel_cancel));
  router.add("open_via_excel", CommandKind::Long, bind(open_via_excel));
}

}  // namespace lumacel::host
