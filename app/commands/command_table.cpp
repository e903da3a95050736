#include "commands/command_table.h"

#include "documents/document_commands.h"
#include "documents/excel_commands.h"
#include "documents/file_commands.h"
#include "documents/query_commands.h"
#include "documents/view_commands.h"

namespace lumacel::host {

namespace {

using enum CommandKind;

// Blocking or scanning work is Long; cancels, cheap lookups and anything that
// must answer while a Long command of the same document runs are Quick.
constexpr CommandDefinition kCommands[] = {
    // Files, the open dialog and the desktop.
    {"initial_path", Quick, {}, commands::initial_path},
    {"pick_file", Long, {}, commands::pick_file},
    {"open_default", Quick, {"path"}, commands::open_default},
    {"recent_list", Quick, {}, commands::recent_list},
    {"stat_path", Long, {"path"}, commands::stat_path},
    {"window_visible", Quick, {}, commands::window_visible},
    {"send_mail", Quick, {"to"}, commands::send_mail},

    // Documents.
    {"open_file", Long, {"path"}, commands::open_file},
    {"switch_doc", Quick, {"id"}, commands::switch_doc},
    {"close_doc", Quick, {"id"}, commands::close_doc},
    {"file_state", Long, {}, commands::file_state},
    {"set_show_hidden", Quick, {"on"}, commands::set_show_hidden},

    // Sheets of the current document.
    {"load_sheet", Quick, {"sheet"}, commands::load_sheet},
    {"cancel_load", Quick, {"sheet"}, commands::cancel_load},
    {"status", Long, {"sheet", "from"}, commands::status},
    {"read_window", Long, {"sheet", "r0", "r1", "c0", "c1"}, commands::read_window},
    {"cell_looks", Long, {}, commands::cell_looks},
    {"row_heights", Long, {"sheet", "from"}, commands::row_heights},

    // Questions about a loaded sheet, and copying it.
    {"find", Long, {"sheet", "query"}, commands::find},
    {"stats", Long, {"sheet", "sel"}, commands::stats},
    {"edge", Long, {"sheet", "r", "c", "dir"}, commands::edge},
    {"longest_texts", Long, {"sheet", "col"}, commands::longest_texts},
    {"cell_info", Long, {"sheet", "r", "c"}, commands::cell_info},
    {"copy", Long, {"sheet", "sel", "raw", "headers"}, commands::copy},
    {"copy_progress", Quick, {}, commands::copy_progress},
    {"cancel_copy", Quick, {}, commands::cancel_copy},
    {"copied_text", Quick, {}, commands::copied_text},

    // Sort/filter views of a sheet.
    {"set_view", Long, {"sheet", "spec"}, commands::set_view},
    {"clear_view", Quick, {"sheet"}, commands::clear_view},
    {"read_view", Long, {"sheet", "r0", "r1", "c0", "c1"}, commands::read_view},
    {"view_position", Long, {"sheet", "row"}, commands::view_position},
    {"column_values", Long, {"sheet", "col", "query"}, commands::column_values},

    // Reading through Excel.
    {"open_via_excel", Long, {"path", "password"}, commands::open_via_excel},
    {"excel_available", Quick, {}, commands::excel_available},
    {"excel_stage", Quick, {}, commands::excel_stage},
    {"excel_cancel", Quick, {}, commands::excel_cancel},
};

}  // namespace

std::span<const CommandDefinition> command_table() { return kCommands; }

void register_all_commands(CommandRouter& router, HostContext& context) {
  for (const CommandDefinition& command : kCommands) {
    router.add(
        std::string(command.name), command.kind,
        [&context, handler = command.handler](const CommandArgs& args) {
          return handler(context, args);
        },
        &command.args);
  }
}

}  // namespace lumacel::host
