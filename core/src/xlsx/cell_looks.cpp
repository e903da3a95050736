#include "xlsx/cell_looks.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <string>

#include "look/border_look.h"
#include "look/font_look.h"
#include "look/look_colors.h"
#include "package/part_reader.h"
#include "package/relationships.h"

namespace lumacel {

namespace {

using xml::AttributeReader;
using xml::Event;
using xml::EventType;

std::optional<uint32_t> parse_uint(std::string_view text) {
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<double> parse_real(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<uint32_t> parse_hex_rgb(std::string_view text) {
  // "AARRGGBB" as written by the application, or "RRGGBB".
  if (text.size() == 8) text.remove_prefix(2);
  if (text.size() != 6) return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A flag element such as <b/> or <b val="0"/>: on unless val says off.
bool flag_on(std::string_view attributes) {
  AttributeReader attrs(attributes);
  std::string_view name, value;
  while (attrs.next(name, value)) {
    if (name == "val") return !(value == "0" || value == "false" || value == "none");
  }
  return true;
}

std::optional<std::string_view> attribute(std::string_view attributes, std::string_view wanted) {
  AttributeReader attrs(attributes);
  std::string_view name, value;
  while (attrs.next(name, value)) {
    if (name == wanted) return value;
  }
  return std::nullopt;
}

// A boolean attribute that is off unless present and true.
bool flag_set(std::string_view attributes, std::string_view wanted) {
  const auto value = attribute(attributes, wanted);
  return value == std::optional<std::string_view>("1") ||
         value == std::optional<std::string_view>("true");
}

ColorRef parse_color(std::string_view attributes) {
  ColorRef ref;
  AttributeReader attrs(attributes);
  std::string_view name, value;
  while (attrs.next(name, value)) {
    if (name == "rgb") {
      if (auto rgb = parse_hex_rgb(value)) ref = {ColorRef::Kind::Rgb, *rgb, ref.tint};
    } else if (name == "theme") {
      if (auto n = parse_uint(value)) ref = {ColorRef::Kind::Theme, *n, ref.tint};
    } else if (name == "indexed") {
      if (auto n = parse_uint(value)) ref = {ColorRef::Kind::Indexed, *n, ref.tint};
    } else if (name == "auto") {
      if (value == "1" || value == "true") ref = {ColorRef::Kind::Automatic, 0, ref.tint};
    } else if (name == "tint") {
      if (auto t = parse_real(value)) ref.tint = *t;
    }
  }
  return ref;
}

HorizontalAlign parse_horizontal(std::string_view v) {
  if (v == "left") return HorizontalAlign::Left;
  if (v == "center") return HorizontalAlign::Center;
  if (v == "right") return HorizontalAlign::Right;
  if (v == "fill") return HorizontalAlign::Fill;
  if (v == "justify") return HorizontalAlign::Justify;
  if (v == "centerContinuous") return HorizontalAlign::CenterContinuous;
  if (v == "distributed") return HorizontalAlign::Distributed;
  return HorizontalAlign::General;
}

VerticalAlign parse_vertical(std::string_view v) {
  if (v == "center") return VerticalAlign::Center;
  if (v == "top") return VerticalAlign::Top;
  if (v == "justify") return VerticalAlign::Justify;
  if (v == "distributed") return VerticalAlign::Distributed;
  return VerticalAlign::Bottom;
}

BorderStyle parse_border_style(std::string_view v) {
  static constexpr std::pair<std::string_view, BorderStyle> kStyles[] = {
      {"thin", BorderStyle::Thin},
      {"medium", BorderStyle::Medium},
      {"dashed", BorderStyle::Dashed},
      {"dotted", BorderStyle::Dotted},
      {"thick", BorderStyle::Thick},
      {"double", BorderStyle::Double},
      {"hair", BorderStyle::Hair},
      {"mediumDashed", BorderStyle::MediumDashed},
      {"dashDot", BorderStyle::DashDot},
      {"mediumDashDot", BorderStyle::MediumDashDot},
      {"dashDotDot", BorderStyle::DashDotDot},
      {"mediumDashDotDot", BorderStyle::MediumDashDotDot},
      {"slantDashDot", BorderStyle::SlantDashDot},
  };
  for (const auto& [name, style] : kStyles) {
    if (name == v) return style;
  }
  return BorderStyle::None;
}

// Streams the style part: fonts, fills and borders first, then one look per
// cell format, then the workbook's palette, which the colours are resolved
// against at the end.
class LookReader {
 public:
  explicit LookReader(const ThemePalette& theme) : theme_(theme) {}

  // false once the palette has ended.
  bool visit(const Event& e) {
    const std::string_view local = xml::local_name(e.name);
    const bool start = e.type != EventType::EndElement;
    if (!start) return end(local);
    if (local == "fonts") section_ = Section::Fonts;
    else if (local == "fills") section_ = Section::Fills;
    else if (local == "cellXfs") section_ = Section::CellFormats;
    else if (local == "borders") section_ = Section::Borders;
    else if (local == "cellStyleXfs") section_ = Section::None;
    else if (local == "indexedColors") section_ = Section::Palette;
    switch (section_) {
      case Section::Fonts: font(local, e); break;
      case Section::Fills: fill(local, e); break;
      case Section::Borders: border(local, e); break;
      case Section::CellFormats: cell_format(local, e); break;
      case Section::Palette: palette_entry(local, e); break;
      case Section::None: break;
    }
    return true;
  }

  // The cell formats have all been read; what may follow is the palette.
  bool formats_done() const { return formats_done_; }

  // The looks, colours resolved against the theme and the palette read.
  std::vector<CellLook> take() {
    return resolve_looks(std::move(looks_), colors_, theme_, palette_);
  }

 private:
  enum class Section : uint8_t { None, Fonts, Fills, Borders, CellFormats, Palette };

  bool end(std::string_view local) {
    if (local == "colors") return false;
    if (local == "cellXfs") formats_done_ = true;
    if (local == "fonts" || local == "fills" || local == "borders" || local == "cellXfs" ||
        local == "indexedColors") {
      section_ = Section::None;
    }
    edge_ = nullptr;
    return true;
  }

  // <indexedColors><rgbColor rgb="FFRRGGBB"/>...: entries from 0 in order.
  void palette_entry(std::string_view local, const Event& e) {
    if (local != "rgbColor") return;
    if (palette_size_ < palette_.size()) {
      if (auto v = attribute(e.attributes, "rgb")) {
        if (auto rgb = parse_hex_rgb(*v)) palette_[palette_size_] = *rgb;
      }
    }
    ++palette_size_;
  }

  void font(std::string_view local, const Event& e) {
    if (local == "font") {
      fonts_.emplace_back();
      font_colors_.emplace_back();
      return;
    }
    if (fonts_.empty()) return;
    FontLook& f = fonts_.back();
    if (local == "b") f.bold = flag_on(e.attributes);
    else if (local == "i") f.italic = flag_on(e.attributes);
    else if (local == "u") f.underline = flag_on(e.attributes);
    else if (local == "strike") f.strike = flag_on(e.attributes);
    else if (local == "sz") {
      if (auto v = attribute(e.attributes, "val")) {
        if (auto size = parse_real(*v); size && *size > 0 && *size < 410) f.size = float(*size);
      }
    } else if (local == "color") {
      font_colors_.back() = parse_color(e.attributes);
    }
  }

  void fill(std::string_view local, const Event& e) {
    if (local == "fill") {
      fills_.emplace_back();
      solid_ = false;
    } else if (local == "patternFill") {
      solid_ = attribute(e.attributes, "patternType") == std::optional<std::string_view>("solid");
    } else if (local == "fgColor" && solid_ && !fills_.empty()) {
      fills_.back() = parse_color(e.attributes);
    }
  }

  // <border diagonalDown="1"><left style="thin"><color .../></left>...
  // <diagonal style="thin"/></border>; "start" and "end" are the newer names
  // of left and right. The one diagonal line style serves the directions
  // the border's flags name.
  void border(std::string_view local, const Event& e) {
    if (local == "border") {
      BorderLook& b = borders_.emplace_back();
      b.down = flag_set(e.attributes, "diagonalDown");
      b.up = flag_set(e.attributes, "diagonalUp");
      edge_ = nullptr;
      return;
    }
    if (borders_.empty()) return;
    BorderLook& b = borders_.back();
    BorderEdge* edge = nullptr;
    ColorRef* color = nullptr;
    if (local == "left" || local == "start") edge = &b.left, color = &b.left_color;
    else if (local == "right" || local == "end") edge = &b.right, color = &b.right_color;
    else if (local == "top") edge = &b.top, color = &b.top_color;
    else if (local == "bottom") edge = &b.bottom, color = &b.bottom_color;
    else if (local == "diagonal") edge = &b.diagonal, color = &b.diagonal_color;
    if (edge != nullptr) {
      *edge = BorderEdge{};
      *color = ColorRef{};
      if (auto style = attribute(e.attributes, "style")) edge->style = parse_border_style(*style);
      // Only an edge with children can hold a colour.
      edge_ = e.type == EventType::StartElement && edge->style != BorderStyle::None ? color : nullptr;
    } else if (local == "color" && edge_ != nullptr) {
      *edge_ = parse_color(e.attributes);
    } else {
      edge_ = nullptr;
    }
  }

  void cell_format(std::string_view local, const Event& e) {
    if (local == "xf") {
      CellLook look;
      LookColorRefs colors;
      AttributeReader attrs(e.attributes);
      std::string_view name, value;
      while (attrs.next(name, value)) {
        if (name == "fontId") {
          if (auto n = parse_uint(value); n && *n < fonts_.size()) {
            apply_font(look, fonts_[*n], fonts_);
            colors.text = font_colors_[*n];
          }
        } else if (name == "fillId") {
          if (auto n = parse_uint(value); n && *n < fills_.size()) colors.fill = fills_[*n];
        } else if (name == "borderId") {
          if (auto n = parse_uint(value); n && *n < borders_.size()) {
            apply_border(look, colors, borders_[*n]);
          }
        }
      }
      looks_.push_back(look);
      colors_.push_back(colors);
    } else if (local == "alignment" && !looks_.empty()) {
      CellLook& look = looks_.back();
      AttributeReader attrs(e.attributes);
      std::string_view name, value;
      while (attrs.next(name, value)) {
        if (name == "horizontal") look.horizontal = parse_horizontal(value);
        else if (name == "vertical") look.vertical = parse_vertical(value);
        else if (name == "wrapText") look.wrap = value == "1" || value == "true";
        else if (name == "indent") {
          if (auto n = parse_uint(value)) look.indent = static_cast<uint8_t>(std::min(*n, 250u));
        }
      }
    }
  }

  const ThemePalette& theme_;
  Section section_ = Section::None;
  bool formats_done_ = false;
  std::vector<FontLook> fonts_;        // colours apart, in font_colors_
  std::vector<ColorRef> font_colors_;
  std::vector<ColorRef> fills_;        // None for fills that are not solid
  std::vector<BorderLook> borders_;
  ColorRef* edge_ = nullptr;  // the colour of the border edge whose colour may follow
  bool solid_ = false;
  IndexedPalette palette_ = default_indexed_palette();
  size_t palette_size_ = 0;
  std::vector<CellLook> looks_;
  std::vector<LookColorRefs> colors_;  // one per look
};

template <class Visit>
ReadResult<void> each_element(xml::Source& source, Visit&& visit) {
  xml::Tokenizer tokenizer(source, kSmallPartBuffer);
  Event event;
  for (;;) {
    switch (tokenizer.next(event)) {
      case EventType::StartElement:
      case EventType::EmptyElement:
      case EventType::EndElement:
        if (!visit(event)) return {};
        break;
      case EventType::EndOfInput:
        return {};
      case EventType::Error:
        return fail(ReadError::xml(tokenizer.error()));
      default:
        break;
    }
  }
}

// Scheme entries in the order of the theme part, and where cell formats number them.
constexpr std::string_view kSchemeNames[] = {"dk1",     "lt1",     "dk2",     "lt2",
                                             "accent1", "accent2", "accent3", "accent4",
                                             "accent5", "accent6", "hlink",   "folHlink"};
constexpr size_t kSchemeSlots[] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

ReadResult<std::vector<CellLook>> read_cell_looks_xml(xml::Source& source,
                                                      const ThemePalette& theme) {
  LookReader reader(theme);
  auto read = each_element(source, [&](const Event& e) { return reader.visit(e); });
  // A fault past the cell formats costs only the palette.
  if (!read && !reader.formats_done()) return fail(std::move(read).error());
  return reader.take();
}

ReadResult<ThemePalette> read_theme_palette_xml(xml::Source& source) {
  ThemePalette palette = default_theme_palette();
  bool in_scheme = false;
  std::optional<size_t> slot;
  auto read = each_element(source, [&](const Event& e) {
    const std::string_view local = xml::local_name(e.name);
    if (e.type == EventType::EndElement) {
      return local != "clrScheme";
    }
    if (local == "clrScheme") {
      in_scheme = true;
      return true;
    }
    if (!in_scheme) return true;
    for (size_t i = 0; i < std::size(kSchemeNames); ++i) {
      if (local == kSchemeNames[i]) {
        slot = kSchemeSlots[i];
        return true;
      }
    }
    if (!slot) return true;
    std::optional<std::string_view> hex;
    if (local == "srgbClr") hex = attribute(e.attributes, "val");
    else if (local == "sysClr") hex = attribute(e.attributes, "lastClr");
    if (hex) {
      if (auto rgb = parse_hex_rgb(*hex)) palette[*slot] = *rgb;
      slot.reset();
    }
    return true;
  });
  if (!read) return fail(std::move(read).error());
  return palette;
}

namespace {

// The theme part the workbook's relationships name, if the package holds it.
std::optional<std::string> theme_part(const WorkbookPackage& package) {
  const std::string& workbook = package.workbook_part;
  const size_t slash = workbook.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : workbook.substr(0, slash);
  const std::string file = slash == std::string::npos ? workbook : workbook.substr(slash + 1);
  const std::string rels_name =
      folder.empty() ? "_rels/" + file + ".rels" : folder + "/_rels/" + file + ".rels";
  const auto rels_part = package.parts.lookup_part(rels_name);
  if (!rels_part) return std::nullopt;
  auto rels = read_relationships(package.archive, *rels_part);
  if (!rels) return std::nullopt;
  for (const Relationship& rel : *rels) {
    if (rel.rel_type.ends_with("/theme")) {
      return package.parts.lookup_part(resolve_target(folder, rel.target));
    }
  }
  return std::nullopt;
}

}  // namespace

ThemePalette read_workbook_theme(const WorkbookPackage& package) {
  if (auto part = theme_part(package)) {
    if (auto source = open_part(package.archive, *part)) {
      // A theme that cannot be read leaves the default colours.
      if (auto palette = read_theme_palette_xml(*source)) return *palette;
    }
  }
  return default_theme_palette();
}

ReadResult<std::vector<CellLook>> read_cell_looks(const WorkbookPackage& package) {
  // The binary style part has a reader of its own (xlsb/cell_looks_bin.h).
  if (!package.styles_part || package.binary) return std::vector<CellLook>{};
  const ThemePalette theme = read_workbook_theme(package);
  auto source = open_part(package.archive, *package.styles_part);
  if (!source) return fail(std::move(source).error());
  return read_cell_looks_xml(*source, theme);
}

}  // namespace lumacel
