#include "recent/recent_json.h"

#include <optional>

#include "commands/command_reply.h"
#include "commands/json_text.h"

namespace lumacel::host {

namespace {

std::optional<Recent> entry_from_array(const Json& value) {
  if (value.size() != 4 || !value[0].is_string() || !value[1].is_string() ||
      !value[2].is_number_unsigned() || !value[3].is_number_unsigned()) {
    return std::nullopt;
  }
  return Recent{value[0].get<std::string>(), value[1].get<std::string>(), value[2].get<uint64_t>(),
                value[3].get<uint64_t>()};
}

std::optional<Recent> entry_from_object(const Json& value) {
  const auto path = value.find("path");
  const auto name = value.find("name");
  const auto size = value.find("size");
  const auto opened = value.find("opened_ms");
  if (path == value.end() || !path->is_string()) return std::nullopt;
  if (name == value.end() || !name->is_string()) return std::nullopt;
  if (size == value.end() || !size->is_number_unsigned()) return std::nullopt;
  if (opened == value.end() || !opened->is_number_unsigned()) return std::nullopt;
  return Recent{path->get<std::string>(), name->get<std::string>(), size->get<uint64_t>(),
                opened->get<uint64_t>()};
}

std::optional<Recent> entry_from(const Json& value) {
  if (value.is_array()) return entry_from_array(value);
  if (value.is_object()) return entry_from_object(value);
  return std::nullopt;
}

}  // namespace

std::vector<Recent> parse_recent(std::string_view text) {
  const auto list = parse_json_bounded(text);
  if (!list || !list->is_array()) return {};
  std::vector<Recent> out;
  out.reserve(list->size());
  for (const Json& value : *list) {
    auto entry = entry_from(value);
    if (!entry) return {};
    out.push_back(std::move(*entry));
  }
  return out;
}

std::string serialize_recent(const std::vector<Recent>& list) {
  Json out = Json::array();
  for (const Recent& entry : list) {
    Json item = Json::object();
    item["path"] = entry.path;
    item["name"] = entry.name;
    item["size"] = entry.size;
    item["opened_ms"] = entry.opened_ms;
    out.push_back(std::move(item));
  }
  return json_text(out);
}

}  // namespace lumacel::host
