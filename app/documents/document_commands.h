// The document commands' handlers: opening, switching and closing documents,
// and the commands that act on the current document (load, cancel, status,
// cell windows, file state), plus set_show_hidden. commands/command_table.cpp
// names them and says where they run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_args.h"
#include "commands/command_reply.h"
#include "commands/host_context.h"
#include "query/query_options.h"

namespace lumacel::host {

// Cells one read_window call may ask for. The page asks 64 x 32; the cap
// keeps a malformed request from building an answer without bound.
inline constexpr uint64_t kMaxWindowCells = uint64_t{1} << 22;

namespace commands {

CommandResult open_file(HostContext& context, const CommandArgs& args);
CommandResult switch_doc(HostContext& context, const CommandArgs& args);
CommandResult close_doc(HostContext& context, const CommandArgs& args);
CommandResult load_sheet(HostContext& context, const CommandArgs& args);
CommandResult cancel_load(HostContext& context, const CommandArgs& args);
CommandResult status(HostContext& context, const CommandArgs& args);
CommandResult read_window(HostContext& context, const CommandArgs& args);
// The current document's cell looks: {"ready", "looks"} (docs/window-buffer.md).
CommandResult row_heights(HostContext& context, const CommandArgs& args);
CommandResult cell_looks(HostContext& context, const CommandArgs& args);
CommandResult file_state(HostContext& context, const CommandArgs& args);
CommandResult set_show_hidden(HostContext& context, const CommandArgs& args);

// What the queries take from the host's settings (hidden rows and columns
// shown or not, as set_show_hidden left them).
QueryOptions query_options(const HostContext& context);

// Opens path (with the password for a workbook saved with one, which is not
// kept) and registers the document: current, in the recent list, answered
// with its open result and tab id; a failure rejects with the open failure.
CommandResult open_and_register(HostContext& context, const std::string& path,
                                std::optional<std::string_view> password);

}  // namespace commands
}  // namespace lumacel::host
