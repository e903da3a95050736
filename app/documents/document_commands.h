// The document commands: opening, switching and closing documents, and the
// commands that act on the current document (load, cancel, status, cell
// windows, file state), plus set_show_hidden.
#pragma once

#include "commands/command_router.h"
#include "commands/host_context.h"

namespace lumacel::host {

// Cells one read_window call may ask for. The page asks 64 x 32; the cap
// keeps a malformed request from building an answer without bound.
inline constexpr uint64_t kMaxWindowCells = uint64_t{1} << 22;

void register_document_commands(CommandRouter& router, HostContext& context);

}  // namespace lumacel::host
