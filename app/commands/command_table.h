// Every command the page can call, registered on one router.
#pragma once

#include "commands/command_router.h"
#include "commands/host_context.h"

namespace lumacel::host {

// context must outlive the router.
void register_all_commands(CommandRouter& router, HostContext& context);

}  // namespace lumacel::host
