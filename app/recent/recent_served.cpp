#include "recent/recent_served.h"

#include "documents/file_info.h"

namespace lumacel::host {

namespace {

Json served_entry(const Recent& entry) {
  const auto info = stat_file(entry.path);
  const auto modified_ms = info ? ticks_to_unix_ms(info->modified_ticks) : std::nullopt;
  Json out = Json::object();
  out["path"] = entry.path;
  out["name"] = entry.name;
  out["size"] = info ? info->size : entry.size;
  out["opened_ms"] = entry.opened_ms;
  out["modified_ms"] = modified_ms ? Json(*modified_ms) : Json(nullptr);
  out["missing"] = !info.has_value();
  out["changed"] = modified_ms.has_value() && *modified_ms > entry.opened_ms;
  return out;
}

}  // namespace

Json served_recent_list(const std::vector<Recent>& list) {
  Json out = Json::array();
  for (const Recent& entry : list) out.push_back(served_entry(entry));
  return out;
}

}  // namespace lumacel::host
