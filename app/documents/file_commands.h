// The file commands around opening: the command-line path, the open dialog,
// opening a file with its default application, a file's size and time, the
// recent list, and whether the window is shown.
#pragma once

#include "commands/command_router.h"
#include "commands/host_context.h"

namespace lumacel::host {

void register_file_commands(CommandRouter& router, HostContext& context);

}  // namespace lumacel::host
