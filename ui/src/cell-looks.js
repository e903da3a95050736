// The workbook's cell looks (fonts, text colours, solid fills, alignment), as the back
// end sends them once per document (`cell_looks`), prepared for painting: fonts as
// canvas font strings and colours as CSS, adapted to the dark theme.

/** Pixels per point of the cell font: the grid draws 11 pt text at 13 px. */
const PX_PER_POINT = 13 / 11;
/** Pixels one indent level moves a text (three spaces of the default font). */
export const INDENT_PX = 9;

function hexToRgb(hex) {
  const m = /^#?([0-9a-f]{6})$/i.exec(String(hex));
  if (!m) return null;
  return [0, 2, 4].map((i) => parseInt(m[1].slice(i, i + 2), 16));
}

function rgbToHsl([r, g, b]) {
  const rf = r / 255;
  const gf = g / 255;
  const bf = b / 255;
  const hi = Math.max(rf, gf, bf);
  const lo = Math.min(rf, gf, bf);
  const l = (hi + lo) / 2;
  const d = hi - lo;
  if (d === 0) return [0, 0, l];
  const s = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
  let h;
  if (hi === rf) h = ((gf - bf) / d + 6) % 6;
  else if (hi === gf) h = (bf - rf) / d + 2;
  else h = (rf - gf) / d + 4;
  return [h * 60, s, l];
}

function hslToRgb([h, s, l]) {
  const c = (1 - Math.abs(2 * l - 1)) * s;
  const hp = (((h % 360) + 360) % 360) / 60;
  const x = c * (1 - Math.abs((hp % 2) - 1));
  const [r, g, b] = [
    [c, x, 0],
    [x, c, 0],
    [0, c, x],
    [0, x, c],
    [x, 0, c],
    [c, 0, x],
  ][Math.floor(hp) % 6];
  const m = l - c / 2;
  return [r, g, b].map((v) => Math.min(255, Math.max(0, Math.round((v + m) * 255))));
}

/** Lightness of the dark theme's sheet and ink, which inverted colours land between. */
const DARK_LOW = 0.04;
const DARK_HIGH = 0.96;

/**
 * A workbook colour for the dark theme: its lightness turned over (white fills become
 * the dark sheet, black text the light ink), hue and saturation kept, so that text and
 * fill keep their contrast and colours stay recognisable.
 */
export function darkColor(hex) {
  const rgb = hexToRgb(hex);
  if (!rgb) return null;
  const [h, s, l] = rgbToHsl(rgb);
  return hslToRgb([h, s, DARK_LOW + (1 - l) * (DARK_HIGH - DARK_LOW)]);
}

export function hsl(hex) {
  const rgb = hexToRgb(hex);
  return rgb ? rgbToHsl(rgb) : null;
}

function css(rgb) {
  return `rgb(${rgb[0]}, ${rgb[1]}, ${rgb[2]})`;
}

/** A workbook colour ("#rrggbb") as drawn in the theme; null stays null. */
export function themedColor(hex, dark) {
  if (!hex) return null;
  const rgb = dark ? darkColor(hex) : hexToRgb(hex);
  return rgb ? css(rgb) : null;
}

/** Canvas font of a look, from the grid's family and its normal weight. */
export function lookFont(look, family, weight = 400) {
  const size = look.size > 0 ? Math.min(40, Math.max(6, Math.round(look.size * PX_PER_POINT))) : 13;
  const w = look.bold ? Math.max(600, weight) : weight;
  return `${look.italic ? 'italic ' : ''}${w} ${size}px ${family}`;
}

/**
 * How each border style of the workbook is stroked: line width in pixels, dash pattern, and
 * for "double" two thin lines with a pixel between them.
 */
export const BORDER_LINES = {
  thin: { width: 1, dash: [] },
  hair: { width: 1, dash: [1, 1] },
  dotted: { width: 1, dash: [1, 2] },
  dashed: { width: 1, dash: [4, 2] },
  dashDot: { width: 1, dash: [6, 2, 2, 2] },
  dashDotDot: { width: 1, dash: [6, 2, 2, 2, 2, 2] },
  medium: { width: 2, dash: [] },
  mediumDashed: { width: 2, dash: [6, 3] },
  mediumDashDot: { width: 2, dash: [8, 3, 3, 3] },
  mediumDashDotDot: { width: 2, dash: [8, 3, 3, 3, 3, 3] },
  slantDashDot: { width: 2, dash: [8, 2, 4, 2] },
  thick: { width: 3, dash: [] },
  double: { width: 3, dash: [], double: true },
};

/**
 * A look's border edges ready to stroke: {left, right, top, bottom, diagonalDown,
 * diagonalUp}, each {width, dash, double, color} (color null for the grid's ink) or absent;
 * null without any edge.
 */
export function prepareBorders(borders, dark) {
  if (!borders || typeof borders !== 'object') return null;
  let out = null;
  for (const side of ['left', 'right', 'top', 'bottom', 'diagonalDown', 'diagonalUp']) {
    const edge = borders[side];
    const line = edge && BORDER_LINES[edge.style];
    if (!line) continue;
    out ??= {};
    out[side] = { ...line, color: themedColor(edge.color, dark) };
  }
  return out;
}

const H_ALIGN = { left: 'left', center: 'center', right: 'right', centerContinuous: 'center',
  distributed: 'center', justify: 'left', fill: 'left' };

/**
 * Looks ready to paint, by style index: {font, bold, underline, strike, color, fill,
 * h, v, wrap, indent}, or null where a style draws as an unformatted cell.
 * `raw` is the back end's list (see docs/window-buffer.md).
 */
export function prepareLooks(raw, family, dark) {
  if (!Array.isArray(raw)) return [];
  return raw.map((look) => {
    if (!look || typeof look !== 'object' || Object.keys(look).length === 0) return null;
    return {
      font: lookFont(look, family),
      boldFont: lookFont(look, family, 600),
      bold: Boolean(look.bold),
      underline: Boolean(look.underline),
      strike: Boolean(look.strike),
      color: themedColor(look.color, dark),
      fill: themedColor(look.fill, dark),
      h: H_ALIGN[look.h] ?? null,
      v: look.v === 'top' || look.v === 'center' ? look.v : 'bottom',
      wrap: Boolean(look.wrap),
      indent: Number.isInteger(look.indent) && look.indent > 0 ? look.indent * INDENT_PX : 0,
      borders: prepareBorders(look.borders, dark),
    };
  });
}
