#include "platform/shell_messages.h"

#include <algorithm>
#include <cmath>

#include "commands/json_text.h"
#include "util/utf8.h"

namespace lumacel::host {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* type_name(DragEvent::Type type) {
  switch (type) {
    case DragEvent::Type::Enter:
      return "enter";
    case DragEvent::Type::Over:
      return "over";
    case DragEvent::Type::Drop:
      return "drop";
    case DragEvent::Type::Leave:
      return "leave";
  }
  return "over";
}

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  uint8_t channels[3];
  for (size_t i = 0; i < 3; ++i) {
    const int high = hex_digit(text[1 + 2 * i]);
    const int low = hex_digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

ShellMessage parse_shell_message(std::string_view json) {
  ShellMessage message;
  const auto value = parse_json_bounded(json);
  if (!value || !value->is_object()) return message;
  const auto op = value->find("op");
  if (op == value->end() || !op->is_string()) return message;
  const std::string name = op->get<std::string>();
  if (name == "show") {
    message.op = ShellMessage::Op::Show;
  } else if (name == "background") {
    const auto color = value->find("color");
    if (color == value->end() || !color->is_string()) return message;
    const auto rgb = parse_hex_color(color->get<std::string>());
    if (!rgb) return message;
    message.op = ShellMessage::Op::Background;
    message.color = *rgb;
  } else if (name == "zoom") {
    const auto factor = value->find("factor");
    if (factor == value->end() || !factor->is_number()) return message;
    const double number = factor->get<double>();
    if (!std::isfinite(number)) return message;
    message.op = ShellMessage::Op::Zoom;
    message.factor = std::clamp(number, kMinZoom, kMaxZoom);
  }
  return message;
}

std::string drag_event_script(const DragEvent& event) {
  Json payload = Json::object();
  payload["type"] = type_name(event.type);
  Json paths = Json::array();
  for (const auto& path : event.paths) paths.push_back(utf8_lossy(path));
  payload["paths"] = std::move(paths);
  if (event.position) {
    payload["x"] = event.position->first;
    payload["y"] = event.position->second;
  }
  // ASCII-only JSON is also a valid script expression.
  const std::string text =
      payload.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
  return "window.lumacelShellEvent && window.lumacelShellEvent(" + text + ");";
}

}  // namespace lumacel::host
