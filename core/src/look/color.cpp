#include "look/color.h"

#include <algorithm>
#include <cmath>

namespace lumacel {

namespace {

// The default palette's 56 colours of indices 8 to 63.
constexpr std::array<uint32_t, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

struct Hls {
  double h, l, s;  // h in [0, 6), l and s in [0, 1]
};

Hls to_hls(uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0;
  const double g = ((rgb >> 8) & 0xFF) / 255.0;
  const double b = (rgb & 0xFF) / 255.0;
  const double hi = std::max({r, g, b});
  const double lo = std::min({r, g, b});
  Hls out{0, (hi + lo) / 2, 0};
  const double d = hi - lo;
  if (d <= 0) return out;
  out.s = out.l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
  if (hi == r) {
    out.h = std::fmod((g - b) / d + 6, 6);
  } else if (hi == g) {
    out.h = (b - r) / d + 2;
  } else {
    out.h = (r - g) / d + 4;
  }
  return out;
}

uint32_t from_hls(const Hls& c) {
  const double chroma = (1 - std::fabs(2 * c.l - 1)) * c.s;
  const double x = chroma * (1 - std::fabs(std::fmod(c.h, 2) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(c.h) % 6) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
  }
  const double m = c.l - chroma / 2;
  auto byte = [m](double v) {
    return static_cast<uint32_t>(std::clamp(std::lround((v + m) * 255), 0L, 255L));
  };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

constexpr IndexedPalette make_default_palette() {
  IndexedPalette palette{};
  for (size_t i = 0; i < 8; ++i) palette[i] = kPalette[i];
  for (size_t i = 8; i < 64; ++i) palette[i] = kPalette[i - 8];
  return palette;
}

constexpr IndexedPalette kDefaultPalette = make_default_palette();

}  // namespace

const IndexedPalette& default_indexed_palette() { return kDefaultPalette; }

ThemePalette default_theme_palette() {
  return {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
          0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
}

uint32_t apply_tint(uint32_t rgb, double tint) {
  if (!(tint != 0) || !std::isfinite(tint)) return rgb & 0xFFFFFF;
  tint = std::clamp(tint, -1.0, 1.0);
  Hls c = to_hls(rgb & 0xFFFFFF);
  c.l = tint < 0 ? c.l * (1 + tint) : c.l * (1 - tint) + tint;
  c.l = std::clamp(c.l, 0.0, 1.0);
  return from_hls(c);
}

std::optional<uint32_t> indexed_color(uint32_t index, const IndexedPalette& palette) {
  if (index < palette.size()) return palette[index] & 0xFFFFFF;
  return std::nullopt;
}

std::optional<uint32_t> resolve_color(const ColorRef& ref, const ThemePalette& theme,
                                      const IndexedPalette& palette) {
  std::optional<uint32_t> base;
  switch (ref.kind) {
    case ColorRef::Kind::Rgb:
      base = ref.value & 0xFFFFFF;
      break;
    case ColorRef::Kind::Theme:
      if (ref.value < theme.size()) base = theme[ref.value];
      break;
    case ColorRef::Kind::Indexed:
      base = indexed_color(ref.value, palette);
      break;
    default:
      break;
  }
  if (!base) return std::nullopt;
  return apply_tint(*base, ref.tint);
}

std::optional<uint32_t> resolve_text_color(const ColorRef& ref, const ThemePalette& theme,
                                           const IndexedPalette& palette) {
  if (ref.kind == ColorRef::Kind::Theme && ref.value == 1 && ref.tint == 0) return std::nullopt;
  return resolve_color(ref, theme, palette);
}

}  // namespace lumacel
