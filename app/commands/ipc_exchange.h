// The command channel's wire rules, shared by the window's custom scheme and
// serve mode: POST /ipc/<command> with a JSON object of named arguments;
// answers are 200 JSON, 200 raw bytes, 422 with the JSON rejection value,
// 403 for refused requests, 404 for unknown commands and 413 for bodies
// over kMaxIpcBodyBytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_reply.h"

namespace lumacel::host {

// Request bodies are small argument objects; anything larger is refused
// before it is read into memory.
inline constexpr size_t kMaxIpcBodyBytes = 1 << 20;

struct IpcAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// "/ipc/<name>" -> name; names are lower snake case. Anything else: nothing.
std::optional<std::string_view> ipc_command_name(std::string_view path);

// The arguments object of a request body; an empty body means {}. Invalid,
// too deeply nested or non-object JSON fails with an argument error.
Result<Json, Rejection> parse_ipc_body(std::string_view command, std::string_view body);

// 200 JSON, 200 bytes or 422 with the rejection as JSON.
IpcAnswer ipc_answer(const CommandResult& result);
IpcAnswer ipc_unknown_command(std::string_view name);
IpcAnswer ipc_forbidden();
// 413: the body exceeds kMaxIpcBodyBytes.
IpcAnswer ipc_too_large(std::string_view name);

}  // namespace lumacel::host
