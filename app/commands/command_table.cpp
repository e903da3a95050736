#include "commands/command_table.h"

#include "documents/document_commands.h"
#include "documents/excel_commands.h"
#include "documents/file_commands.h"

namespace lumacel::host {

void register_all_commands(CommandRouter& router, HostContext& context) {
  register_file_commands(router, context);
  register_document_commands(router, context);
  register_excel_commands(router, context);
}

}  // namespace lumacel::host
