// The Excel commands on a system without Excel automation: Excel is never
// available, its stage is always "idle", cancelling has nothing to end, and
// reading a workbook through Excel fails with the problem "excel_failed".
#pragma once

#include "commands/command_router.h"
#include "commands/host_context.h"

namespace lumacel::host {

inline constexpr const char* kNoExcelDetail = "Excel automation is not available on this system";

void register_excel_commands(CommandRouter& router, HostContext& context);

}  // namespace lumacel::host
