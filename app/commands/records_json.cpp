#include "commands/records_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "util/utf8.h"

namespace lumacel {

namespace {

using Json = nlohmann::ordered_json;

Json text(std::string_view value) { return Json(utf8_lossy(value)); }

template <class T>
Json optional_value(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A width read as f32 (8.43f) goes out as the decimal it was written as
// (8.43), not as the double nearest the float (8.4300003...).
Json width_value(float width) {
  if (!std::isfinite(width)) return Json(0.0);
  std::array<char, 64> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), width);
  double widened = 0;
  std::from_chars(buffer.data(), written.ptr, widened);
  return Json(widened);
}

}  // namespace

void to_json(Json& json, const SheetInfo& sheet) {
  json = Json::object();
  json["index"] = sheet.index;
  json["name"] = text(sheet.name);
  json["hidden"] = sheet.hidden;
}

void to_json(Json& json, const OpenResult& result) {
  json = Json::object();
  json["path"] = text(result.path);
  json["file_name"] = text(result.file_name);
  json["size"] = result.size;
  json["modified_ms"] = optional_value(result.modified_ms);
  Json sheets = Json::array();
  for (const SheetInfo& sheet : result.sheets) sheets.push_back(sheet);
  json["sheets"] = std::move(sheets);
  json["active"] = result.active;
  json["basic_formats"] = result.basic_formats;
  json["protected"] = result.is_protected;
}

void to_json(Json& json, const OpenFailure& failure) {
  json = Json::object();
  json["problem"] = open_problem_text(failure.problem);
  json["detail"] = text(failure.detail);
  if (failure.decryptable) json["decryptable"] = true;
}

void to_json(Json& json, const SheetStatus& status) {
  json = Json::object();
  json["rows"] = status.rows;
  json["cols"] = status.cols;
  json["estimated_rows"] = status.estimated_rows;
  json["done"] = status.done;
  json["cancelled"] = status.cancelled;
  json["truncated"] = status.truncated;
  json["error"] = status.error ? text(*status.error) : Json(nullptr);
  json["cells"] = status.cells;
  json["not_cached"] = status.not_cached;
  json["hidden_rows"] = status.hidden_rows;
  json["hidden_rows_total"] = status.hidden_rows_total;
  json["hidden_cols"] = status.columns->hidden();
  Json widths = Json::array();
  for (const ColumnWidth& width : status.columns->widths()) {
    widths.push_back(Json::array({width.first, width.last, width_value(width.width)}));
  }
  json["col_widths"] = std::move(widths);
  json["from_cache"] = status.from_cache;
  json["gridlines"] = status.gridlines;
  json["default_row_height"] = status.default_row_height;
  json["row_heights_total"] = status.row_heights_total;
  Json merges = Json::array();
  for (const MergeRange& m : status.merges) merges.push_back(Json::array({m.r0, m.c0, m.r1, m.c1}));
  json["merges"] = std::move(merges);
}

namespace {

std::string hex_color(uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (int shift = 20; shift >= 0; shift -= 4) out.push_back(kDigits[(rgb >> shift) & 0xF]);
  return out;
}

const char* horizontal_text(HorizontalAlign align) {
  switch (align) {
    case HorizontalAlign::Left: return "left";
    case HorizontalAlign::Center: return "center";
    case HorizontalAlign::Right: return "right";
    case HorizontalAlign::Fill: return "fill";
    case HorizontalAlign::Justify: return "justify";
    case HorizontalAlign::CenterContinuous: return "centerContinuous";
    case HorizontalAlign::Distributed: return "distributed";
    case HorizontalAlign::General: break;
  }
  return nullptr;
}

const char* border_text(BorderStyle style) {
  switch (style) {
    case BorderStyle::Thin: return "thin";
    case BorderStyle::Medium: return "medium";
    case BorderStyle::Dashed: return "dashed";
    case BorderStyle::Dotted: return "dotted";
    case BorderStyle::Thick: return "thick";
    case BorderStyle::Double: return "double";
    case BorderStyle::Hair: return "hair";
    case BorderStyle::MediumDashed: return "mediumDashed";
    case BorderStyle::DashDot: return "dashDot";
    case BorderStyle::MediumDashDot: return "mediumDashDot";
    case BorderStyle::DashDotDot: return "dashDotDot";
    case BorderStyle::MediumDashDotDot: return "mediumDashDotDot";
    case BorderStyle::SlantDashDot: return "slantDashDot";
    case BorderStyle::None: break;
  }
  return nullptr;
}

const char* vertical_text(VerticalAlign align) {
  switch (align) {
    case VerticalAlign::Center: return "center";
    case VerticalAlign::Top: return "top";
    case VerticalAlign::Justify: return "justify";
    case VerticalAlign::Distributed: return "distributed";
    case VerticalAlign::Bottom: break;
  }
  return nullptr;
}

}  // namespace

void to_json(Json& json, const CellLook& look) {
  json = Json::object();
  if (look.bold) json["bold"] = true;
  if (look.italic) json["italic"] = true;
  if (look.underline) json["underline"] = true;
  if (look.strike) json["strike"] = true;
  if (look.size > 0) json["size"] = look.size;
  if (look.color) json["color"] = hex_color(*look.color);
  if (look.fill) json["fill"] = hex_color(*look.fill);
  if (const char* h = horizontal_text(look.horizontal)) json["h"] = h;
  if (const char* v = vertical_text(look.vertical)) json["v"] = v;
  if (look.wrap) json["wrap"] = true;
  if (look.indent > 0) json["indent"] = look.indent;
  Json borders = Json::object();
  const std::pair<const char*, const BorderEdge*> edges[] = {
      {"left", &look.left},
      {"right", &look.right},
      {"top", &look.top},
      {"bottom", &look.bottom},
      {"diagonalDown", &look.diagonal_down},
      {"diagonalUp", &look.diagonal_up}};
  for (const auto& [name, edge] : edges) {
    const char* style = border_text(edge->style);
    if (style == nullptr) continue;
    Json entry = Json::object();
    entry["style"] = style;
    if (edge->color) entry["color"] = hex_color(*edge->color);
    borders[name] = std::move(entry);
  }
  if (!borders.empty()) json["borders"] = std::move(borders);
}

void to_json(Json& json, const FileState& state) {
  json = Json::object();
  json["state"] = file_state_text(state.state);
  json["modified_ms"] = optional_value(state.modified_ms);
  json["size"] = optional_value(state.size);
}

}  // namespace lumacel
