#include "xlsb/cell_looks_bin.h"

#include <iterator>
#include <optional>
#include <span>

#include "look/border_look.h"
#include "look/font_look.h"
#include "look/look_colors.h"
#include "package/part_reader.h"
#include "util/little_endian.h"
#include "xlsb/record_reader.h"
#include "xlsb/record_types.h"

namespace lumacel {

namespace {

namespace type = xlsb::record_type;

// A colour as the binary parts write it, 8 bytes: the kind in the upper
// seven bits of the first byte (0 automatic, 1 indexed, 2 RGB, 3 theme),
// the palette or theme entry, the tint as a signed 16-bit fraction of
// 32767, then red, green, blue and alpha.
ColorRef read_color(std::span<const uint8_t> data, size_t at) {
  ColorRef ref;
  if (data.size() < at + 8) return ref;
  const double tint = static_cast<int16_t>(load_u16(data, at + 2)) / 32767.0;
  switch (data[at] >> 1) {
    case 0: return {ColorRef::Kind::Automatic, 0, 0};
    case 1: return {ColorRef::Kind::Indexed, data[at + 1], tint};
    case 2: {
      const uint32_t rgb = (uint32_t{data[at + 4]} << 16) | (uint32_t{data[at + 5]} << 8) |
                           data[at + 6];
      return {ColorRef::Kind::Rgb, rgb, tint};
    }
    case 3: return {ColorRef::Kind::Theme, data[at + 1], tint};
    default: return ref;
  }
}

class LookReader {
 public:
  explicit LookReader(const ThemePalette& theme) : theme_(theme) {}

  // false once the palette has ended.
  bool visit(const xlsb::Record& record) {
    const std::span<const uint8_t> data = record.data;
    switch (record.type) {
      case type::kFont: font(data); break;
      case type::kFill: fill(data); break;
      case type::kBorder: border(data); break;
      case type::kBeginCellFormats: in_cell_formats_ = true; break;
      case type::kCellFormat:
        if (in_cell_formats_) cell_format(data);
        break;
      case type::kEndCellFormats:
        in_cell_formats_ = false;
        formats_done_ = true;
        break;
      case type::kIndexedColor: palette_entry(data); break;
      case type::kEndColorPalette: return false;
      default: break;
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
  // Height in twips, flags (italic 0x02, strike-through 0x08), weight,
  // script, underline kind, family, character set, a spare byte, colour.
  void font(std::span<const uint8_t> data) {
    FontLook f;
    if (data.size() >= 20) {
      f.size = static_cast<float>(load_u16(data, 0) / 20.0);
      const uint16_t flags = load_u16(data, 2);
      f.italic = (flags & 0x02) != 0;
      f.strike = (flags & 0x08) != 0;
      f.bold = load_u16(data, 4) >= 600;
      f.underline = data[8] != 0;
    }
    fonts_.push_back(f);
    font_colors_.push_back(data.size() >= 20 ? read_color(data, 12) : ColorRef{});
  }

  // Pattern (1 solid), then the foreground colour that a solid fill shows.
  void fill(std::span<const uint8_t> data) {
    ColorRef color;
    if (data.size() >= 12 && load_u32(data, 0) == 1) color = read_color(data, 4);
    fills_.push_back(color);
  }

  // Red, green, blue and a spare byte: the palette's entries from 0 in order.
  void palette_entry(std::span<const uint8_t> data) {
    if (data.size() >= 3 && palette_size_ < palette_.size()) {
      palette_[palette_size_] =
          (uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2];
    }
    ++palette_size_;
  }

  // A flags byte (bit 0 a diagonal from the top-left corner, bit 1 one from
  // the bottom-left), then top, bottom, left, right and the diagonal, each a
  // line style byte, a spare byte and a colour. The line styles count as
  // BorderStyle does.
  void border(std::span<const uint8_t> data) {
    BorderLook b;
    BorderEdge* edges[] = {&b.top, &b.bottom, &b.left, &b.right, &b.diagonal};
    ColorRef* colors[] = {&b.top_color, &b.bottom_color, &b.left_color, &b.right_color,
                          &b.diagonal_color};
    for (size_t i = 0; i < std::size(edges); ++i) {
      const size_t at = 1 + i * 10;
      if (data.size() < at + 10) break;
      const uint8_t style = data[at];
      if (style == 0 || style > static_cast<uint8_t>(BorderStyle::SlantDashDot)) continue;
      edges[i]->style = static_cast<BorderStyle>(style);
      *colors[i] = read_color(data, at + 2);
    }
    b.down = !data.empty() && (data[0] & 0x01) != 0;
    b.up = !data.empty() && (data[0] & 0x02) != 0;
    borders_.push_back(b);
  }

  // Parent, number format, font, fill, border, rotation, indent, then the
  // alignment bits: horizontal (0-2), vertical (3-5, top first), wrap (6).
  void cell_format(std::span<const uint8_t> data) {
    CellLook look;
    LookColorRefs colors;
    if (data.size() >= 14) {
      const uint16_t font = load_u16(data, 4);
      const uint16_t fill = load_u16(data, 6);
      const uint16_t border = load_u16(data, 8);
      if (font < fonts_.size()) {
        apply_font(look, fonts_[font], fonts_);
        colors.text = font_colors_[font];
      }
      if (fill < fills_.size()) colors.fill = fills_[fill];
      if (border < borders_.size()) apply_border(look, colors, borders_[border]);
      look.indent = data[11] > 250 ? 250 : data[11];
      const uint16_t align = load_u16(data, 12);
      static constexpr HorizontalAlign kHorizontal[] = {
          HorizontalAlign::General, HorizontalAlign::Left,    HorizontalAlign::Center,
          HorizontalAlign::Right,   HorizontalAlign::Fill,    HorizontalAlign::Justify,
          HorizontalAlign::CenterContinuous, HorizontalAlign::Distributed};
      look.horizontal = kHorizontal[align & 0x7];
      switch ((align >> 3) & 0x7) {
        case 0: look.vertical = VerticalAlign::Top; break;
        case 1: look.vertical = VerticalAlign::Center; break;
        case 3: look.vertical = VerticalAlign::Justify; break;
        case 4: look.vertical = VerticalAlign::Distributed; break;
        default: look.vertical = VerticalAlign::Bottom; break;
      }
      look.wrap = (align & 0x40) != 0;
    }
    looks_.push_back(look);
    colors_.push_back(colors);
  }

  const ThemePalette& theme_;
  bool in_cell_formats_ = false;
  bool formats_done_ = false;
  std::vector<FontLook> fonts_;  // colours apart, in font_colors_
  std::vector<ColorRef> font_colors_;
  std::vector<ColorRef> fills_;  // None for fills that are not solid
  std::vector<BorderLook> borders_;
  IndexedPalette palette_ = default_indexed_palette();
  size_t palette_size_ = 0;
  std::vector<CellLook> looks_;
  std::vector<LookColorRefs> colors_;  // one per look
};

}  // namespace

ReadResult<std::vector<CellLook>> read_cell_looks_bin(xml::Source& source,
                                                      const ThemePalette& theme) {
  LookReader reader(theme);
  xlsb::RecordReader records(source, kSmallPartBuffer);
  xlsb::Record record;
  for (;;) {
    auto more = records.next(record);
    // A fault past the cell formats costs only the palette.
    if (!more && !reader.formats_done()) return fail(std::move(more).error());
    if (!more || !*more || !reader.visit(record)) return reader.take();
  }
}

ReadResult<std::vector<CellLook>> read_cell_looks_binary(const WorkbookPackage& package,
                                                         const ThemePalette& theme) {
  if (!package.styles_part) return std::vector<CellLook>{};
  auto source = open_part(package.archive, *package.styles_part);
  if (!source) return fail(std::move(source).error());
  return read_cell_looks_bin(*source, theme);
}

}  // namespace lumacel
