#include "commands/ipc_exchange.h"

#include "commands/command_args.h"
#include "commands/command_router.h"
#include "commands/json_text.h"

namespace lumacel::host {

namespace {

constexpr std::string_view kIpcPrefix = "/ipc/";

bool is_command_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

IpcAnswer json_answer(int status, const Json& value) {
  return IpcAnswer{status, "application/json", json_text(value)};
}

}  // namespace

std::optional<std::string_view> ipc_command_name(std::string_view path) {
  if (!path.starts_with(kIpcPrefix)) return std::nullopt;
  const std::string_view name = path.substr(kIpcPrefix.size());
  if (name.empty() || name.size() > 64) return std::nullopt;
  for (const char c : name) {
    if (!is_command_char(c)) return std::nullopt;
  }
  return name;
}

Result<Json, Rejection> parse_ipc_body(std::string_view command, std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json::object();
  auto parsed = parse_json_bounded(body);
  if (!parsed) return fail(body_error(command, "the body is not JSON (or nests too deeply)"));
  if (!parsed->is_object()) return fail(body_error(command, "expected a JSON object of arguments"));
  return std::move(*parsed);
}

IpcAnswer ipc_answer(const CommandResult& result) {
  if (!result) return json_answer(422, result.error());
  const Reply& reply = result.value();
  if (reply.is_bytes()) {
    const auto& data = reply.data();
    return IpcAnswer{200, "application/octet-stream", std::string(data.begin(), data.end())};
  }
  return json_answer(200, reply.value());
}

IpcAnswer ipc_unknown_command(std::string_view name) {
  return json_answer(404, Json(unknown_command_text(name)));
}

IpcAnswer ipc_forbidden() { return json_answer(403, Json("forbidden")); }

IpcAnswer ipc_too_large(std::string_view name) {
  return json_answer(413, body_error(name, "the request body is too large"));
}

}  // namespace lumacel::host
