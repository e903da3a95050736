// Paints one frame of the grid onto a 2D context already scaled to CSS pixels.
// The frame `f` is a plain description built by the grid controller (see grid.js); the
// painter reads blocks from the cache and never asks the back end for anything.
import { BLOCK_COLS, BLOCK_ROWS } from './block.js';
import { formatColor, readableOn } from './cell-colors.js';
import { columnLetters } from './columns.js';
import { BLANK, BOOL, ERROR, NOT_CACHED, NUMBER, PENDING, RAW_NUMBER, TEXT } from './kinds.js';
import { mergeAt } from './merges.js';
import { TEXT_PAD, spillExtent } from './spill.js';
import { blockKey } from './tile-cache.js';

const RTL = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
const LINE_BREAKS = /[\r\n]+/g;

/** Text as drawn in one line: any run of line breaks becomes one space. */
export function flatText(text) {
  return text.indexOf('\n') >= 0 || text.indexOf('\r') >= 0 ? text.replace(LINE_BREAKS, ' ') : text;
}

export function isRightToLeft(text) {
  return RTL.test(text);
}

/** Cached text widths per font, measured on a context of its own. */
export class TextMeasure {
  constructor(context) {
    this.g = context;
    this.font = '';
    this.fonts = new Map();
    /** Lines of wrapped texts by font, room and text (see wrapLines). */
    this.wraps = new Map();
  }

  width(font, text) {
    let cache = this.fonts.get(font);
    if (!cache) {
      cache = new Map();
      this.fonts.set(font, cache);
    }
    let w = cache.get(text);
    if (w === undefined) {
      if (cache.size > 50000) cache.clear();
      if (this.font !== font) {
        this.g.font = font;
        this.font = font;
      }
      w = this.g.measureText(text).width;
      cache.set(text, w);
    }
    return w;
  }

  clear() {
    this.fonts.clear();
    this.wraps.clear();
    this.font = '';
  }
}

/**
 * Sets the context's font only when it changes: assigning a font makes the context parse
 * it again, and a context reports fonts back normalised, so its own value can't be compared.
 */
function useFont(g, f, font) {
  if (f.font !== font) {
    g.font = font;
    f.font = font;
  }
}

/** Upper bound of a 13 px text's width without measuring it: one em per UTF-16 unit. */
const EM = 13;

/**
 * Width of `text`, or 0 when it certainly fits into `room` (measuring every new text would
 * make the first paint of each screen slow).
 */
function widthIfNeeded(f, font, text, room) {
  return text.length * EM <= room ? 0 : f.measure.width(font, text);
}

/**
 * The number text that fits a cell: itself, or "#" repeated as often as fits
 * (at least once) when it is wider than the cell less 8 px.
 */
export function fitNumber(textWidth, cellWidth, hashWidth, text) {
  if (textWidth <= cellWidth - 8) return text;
  return '#'.repeat(Math.max(1, Math.floor((cellWidth - 8) / hashWidth)));
}

function placeholderBar(g, f, x, y, w) {
  g.fillStyle = f.colors.placeholder;
  g.fillRect(x + 6, y + 8, Math.max(0, w - 14), 8);
}

function drawText(g, text, tx, ty, clip, x, y, w, h) {
  if (clip) {
    g.save();
    g.beginPath();
    g.rect(x, y, w, h);
    g.clip();
    g.fillText(text, tx, ty);
    g.restore();
  } else {
    g.fillText(text, tx, ty);
  }
}

/** Most fill characters drawn in one cell. */
const MAX_FILL = 2000;

/**
 * A text whose format repeats a character to the column's width: the character as
 * often as it fits between the text before and after it; null when even those two do
 * not fit (the text is then drawn as if it had no fill).
 */
export function fillText(f, font, fill, room) {
  const before = flatText(fill.before);
  const after = flatText(fill.after);
  const base = f.measure.width(font, before + after);
  const each = f.measure.width(font, fill.ch);
  if (base > room) return null;
  const count = each > 0 ? Math.min(MAX_FILL, Math.floor((room - base) / each)) : 0;
  return before + fill.ch.repeat(count) + after;
}

/**
 * How a cell's content sits in its cell when its format does not say: text to the left
 * (right-to-left scripts to the right), numbers to the right, the rest centred.
 */
export function naturalAlign(kind, text) {
  switch (kind) {
    case TEXT:
      return isRightToLeft(text) ? 'right' : 'left';
    case NUMBER:
    case RAW_NUMBER:
      return 'right';
    default:
      return 'center';
  }
}

/** Underline and strike-through of a drawn text, as the look asks. */
function decorate(g, f, look, font, text, tx, mid, align, ink, clipX, clipW, y) {
  if (!look || (!look.underline && !look.strike)) return;
  const tw = f.measure.width(font, text);
  let left = tx;
  if (align === 'right') left = tx - tw;
  else if (align === 'center') left = tx - tw / 2;
  const x0 = Math.max(left, clipX);
  const x1 = Math.min(left + tw, clipX + clipW);
  if (x1 <= x0) return;
  const size = parseFloat(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? '13');
  g.fillStyle = ink;
  const thick = Math.max(1, Math.round(size / 13));
  if (look.underline) g.fillRect(x0, Math.round(mid + size * 0.42), x1 - x0, thick);
  if (look.strike) g.fillRect(x0, Math.round(mid - 1), x1 - x0, thick);
}

function fontPixels(font) {
  return parseFloat(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? '13');
}

/**
 * Distance between the lines of a wrapped text: a text's lines sit as far apart as the
 * grid's rows hold its 13 px text, so a row the file made high enough for n lines of its
 * font shows n lines here too.
 */
export function lineHeight(f, font) {
  return Math.round((fontPixels(font) * f.m.rowHeight) / 13);
}

/**
 * Middle line of a one-line text in a cell `h` high: near the top, centred, or (the default)
 * in the lowest line band, which in a row of the grid's own height is the row's middle.
 */
function textMiddle(f, y, h, look, font) {
  if (look?.v === 'top') return y + 3 + fontPixels(font) / 2 + 1;
  if (look?.v === 'center' || h <= f.m.rowHeight) return y + h / 2 + 1;
  const band = Math.min(h, Math.max(f.m.rowHeight, lineHeight(f, font)));
  return y + h - band / 2 + 1;
}

/** Most wrapped texts whose lines are remembered. */
const WRAP_CACHE_LIMIT = 5000;

/**
 * A text broken into the lines that fit `room` pixels: at its own line breaks, then between
 * words, and inside a word that alone is wider than the room. At most `most` lines.
 */
export function wrapLines(measure, font, text, room, most) {
  const key = `${font}|${room}|${most}|${text}`;
  const wrapCache = measure.wraps;
  const known = wrapCache?.get(key);
  if (known) return known;
  const lines = [];
  const width = (t) => measure.width(font, t);
  const push = (line) => {
    if (lines.length < most) lines.push(line);
  };
  // A word wider than the room breaks where it reaches the edge; its last piece stays open.
  const breakWord = (word) => {
    let piece = '';
    for (const ch of word) {
      if (lines.length >= most) return '';
      if (piece !== '' && width(piece + ch) > room) {
        push(piece);
        piece = '';
      }
      piece += ch;
    }
    return piece;
  };
  for (const paragraph of text.split(/\r\n|\r|\n/)) {
    if (lines.length >= most) break;
    let line = '';
    // Each word keeps the spaces after it, which a line's end drops.
    for (const word of paragraph.split(/(?<=\s)(?=\S)/)) {
      if (lines.length >= most) break;
      if (line !== '' && width(line + word.trimEnd()) > room) {
        push(line.trimEnd());
        line = '';
      }
      line = line === '' && width(word.trimEnd()) > room ? breakWord(word) : line + word;
    }
    push(line.trimEnd());
  }
  if (wrapCache) {
    if (wrapCache.size >= WRAP_CACHE_LIMIT) wrapCache.clear();
    wrapCache.set(key, lines);
  }
  return lines;
}

/**
 * A wrapped text drawn line by line inside its cell, the block of lines placed by the
 * vertical alignment (bottom unless the look says otherwise), clipped to the cell.
 */
function drawWrapped(g, f, text, font, x, y, w, h, look, align, ink) {
  const indent = look?.indent ?? 0;
  const step = lineHeight(f, font);
  const most = Math.max(1, Math.ceil(h / step) + 1);
  const lines = wrapLines(f.measure, font, text, Math.max(1, w - 2 * TEXT_PAD - indent), most);
  const block = lines.length * step;
  let top = y + h - block; // bottom
  // Lines that do not all fit show from the first one.
  if (look?.v === 'top' || block > h) top = y;
  else if (look?.v === 'center') top = y + (h - block) / 2;
  if (lines.length === 1 && h <= f.m.rowHeight) top = y + (h - step) / 2;
  useFont(g, f, font);
  g.fillStyle = ink;
  g.textAlign = align;
  const tx = anchorX(x, w, align, indent);
  g.save();
  g.beginPath();
  g.rect(x, y, w, h);
  g.clip();
  for (let i = 0; i < lines.length; i += 1) {
    const mid = top + i * step + step / 2 + 1;
    if (mid + step / 2 < y || mid - step / 2 > y + h) continue;
    g.fillText(lines[i], tx, mid);
    decorate(g, f, look, font, lines[i], tx, mid, align, ink, x, w, y);
  }
  g.restore();
  f.font = ''; // restore() brought the previous font back
  return lines.join('\n');
}

/** x a text is anchored at in its cell, for an alignment and an indent. */
function anchorX(x, w, align, indent) {
  if (align === 'right') return x + w - TEXT_PAD - indent;
  if (align === 'center') return x + w / 2;
  return x + TEXT_PAD + indent;
}

/**
 * Draws one cell's content; returns the text drawn (for the test recorder). `color` is
 * the palette index its format asked for (0 none), `fill` its fill or null, `look` the
 * workbook's look of its style (or null). A text that flows into its neighbours is
 * clipped to `span` ({x, w, align}) rather than to its own cell.
 */
function drawCell(g, f, kind, raw, x, y, w, h, strong, font, color = 0, fill = null, span = null,
  look = null) {
  if (kind === BLANK) return '';
  const k = f.colors;
  const mid = textMiddle(f, y, h, look, font);
  // On the selection's wash a workbook colour is darkened or lightened until it reads.
  let lookInk = look?.color ?? null;
  if (lookInk && strong === 'wash') lookInk = readableOn(lookInk, k.markerWash, k.ink);
  const ink =
    strong === true
      ? k.markerInk
      : (color && formatColor(color, k.sheet, k.ink)) || lookInk || k.ink;
  const filled = fill ? fillText(f, font, fill, w - 14) : null;
  const indent = look?.indent ?? 0;
  switch (kind) {
    case NUMBER:
    case RAW_NUMBER: {
      if (filled !== null) {
        useFont(g, f, font);
        g.fillStyle = ink;
        g.textAlign = 'right';
        drawText(g, filled, x + w - 7, mid, true, x, y, w, h);
        return filled;
      }
      const text = flatText(raw);
      const tw = widthIfNeeded(f, font, text, w - 8 - indent);
      const shown = fitNumber(tw + indent, w, f.measure.width(font, '#'), text);
      const sw = shown === text ? tw : f.measure.width(font, shown);
      const align = shown === text ? look?.h ?? 'right' : 'right';
      const tx = align === 'right' ? x + w - 7 - indent : anchorX(x, w, align, indent);
      useFont(g, f, font);
      g.fillStyle = ink;
      g.textAlign = align;
      drawText(g, shown, tx, mid, sw > w - 7, x, y, w, h);
      decorate(g, f, look, font, shown, tx, mid, align, ink, x, w, y);
      if (kind === RAW_NUMBER) {
        g.fillStyle = strong === true ? k.markerInk : k.marker;
        g.beginPath();
        g.moveTo(x, y);
        g.lineTo(x + 7, y);
        g.lineTo(x, y + 7);
        g.closePath();
        g.fill();
      }
      return shown;
    }
    case TEXT: {
      if (look?.wrap && filled === null) {
        const align = look.h === 'center' || look.h === 'right' ? look.h : isRightToLeft(raw) ? 'right' : 'left';
        return drawWrapped(g, f, raw, font, x, y, w, h, look, align, ink);
      }
      const text = filled ?? flatText(raw);
      const cx = span ? span.x : x;
      const cw = span ? span.w : w;
      const tw = widthIfNeeded(f, font, text, cw - TEXT_PAD - indent);
      useFont(g, f, font);
      g.fillStyle = ink;
      const rtl = isRightToLeft(text);
      const align = span?.align ?? look?.h ?? (rtl ? 'right' : 'left');
      if (rtl) g.direction = 'rtl';
      g.textAlign = align;
      const tx = anchorX(x, w, align, indent);
      drawText(g, text, tx, mid, tw > cw - TEXT_PAD - indent, cx, y, cw, h);
      if (rtl) g.direction = 'ltr';
      decorate(g, f, look, font, text, tx, mid, align, ink, cx, cw, y);
      return text;
    }
    case BOOL:
    case ERROR: {
      const text = flatText(raw);
      const tw = widthIfNeeded(f, font, text, w);
      const align = look?.h ?? 'center';
      const tx = anchorX(x, w, align, indent);
      useFont(g, f, font);
      g.fillStyle = kind === ERROR ? k.fault : ink;
      g.textAlign = align;
      drawText(g, text, tx, mid, tw > w, x, y, w, h);
      decorate(g, f, look, font, text, tx, mid, align, g.fillStyle, x, w, y);
      return text;
    }
    case NOT_CACHED: {
      const text = 'not saved';
      const tw = f.measure.width(f.fonts.notSaved, text);
      useFont(g, f, f.fonts.notSaved);
      g.fillStyle = k.inkFaint;
      g.textAlign = 'center';
      drawText(g, text, x + w / 2, mid, tw > w, x, y, w, h);
      return text;
    }
    case PENDING:
      placeholderBar(g, f, x, y, w);
      return '';
    default:
      return '';
  }
}

/** Looks blocks up once per paint. */
function tileLookup(f) {
  const memo = new Map();
  return (r, c) => {
    const br = Math.floor(r / BLOCK_ROWS);
    const bc = Math.floor(c / BLOCK_COLS);
    const id = br * 1024 + bc;
    let tile = memo.get(id);
    if (tile === undefined) {
      tile = f.tiles.get(blockKey(f.sheet, f.viewGen, br, bc)) ?? null;
      memo.set(id, tile);
    }
    return tile;
  };
}

function cellIndex(r, c) {
  return (r % BLOCK_ROWS) * BLOCK_COLS + (c % BLOCK_COLS);
}

/** The workbook's look of a cached cell, or null when it draws as an unformatted one. */
function lookOf(f, tile, i) {
  if (!tile.styles || !f.looks) return null;
  return f.looks[tile.styles[i]] ?? null;
}

/** The solid fill colour of the cell at (r, c), or null. */
function cellFill(f, tileAt, r, c) {
  const tile = tileAt(r, c);
  if (!tile) return null;
  return lookOf(f, tile, cellIndex(r, c))?.fill ?? null;
}

/** True when the cell at (r, c) has a border edge on `side`. */
function cellEdge(f, tileAt, r, c, side) {
  const tile = tileAt(r, c);
  if (!tile || !tile.styles) return false;
  return Boolean(lookOf(f, tile, cellIndex(r, c))?.borders?.[side]);
}

/** Columns beyond the screen's edges searched for a text that flows onto the screen. */
const SPILL_REACH = 32;

/**
 * Draws the content of one row's visible cells, letting texts flow into empty neighbours
 * (also a text from a column left or right of the screen). Returns the columns whose
 * right grid line a flowing text covers.
 */
function paintRowTexts(g, f, tileAt, r, y, h, header, strongAt) {
  const { lefts, rec } = f;
  const lo = Math.max(0, f.firstCol - SPILL_REACH);
  const hi = Math.min(lefts.length - 2, f.lastCol + SPILL_REACH);
  const cellOf = (c) => {
    const tile = tileAt(r, c);
    if (!tile) return null;
    const i = cellIndex(r, c);
    return { tile, i, kind: tile.kinds[i] };
  };
  const isEmpty = (c) => {
    const tile = tileAt(r, c);
    return tile !== null && tile.kinds[cellIndex(r, c)] === BLANK && !mergeAt(f.merges, r, c);
  };
  const covered = new Set();
  const draw = (c, cell, onScreen) => {
    const { tile, i, kind } = cell;
    const x = f.m.gutterWidth + lefts[c] - f.left;
    const w = lefts[c + 1] - lefts[c];
    const text = tile.texts[i];
    const fill = tile.fills ? tile.fills.get(i) ?? null : null;
    const look = lookOf(f, tile, i);
    let font = header ? f.fonts.bold : f.fonts.cell;
    if (look) font = header ? look.boldFont : look.font;
    let span = null;
    // Wrapped text stays in its cell, as in the spreadsheet application.
    if (kind === TEXT && !fill && !look?.wrap) {
      const align = look?.h ?? naturalAlign(kind, text);
      const flat = flatText(text);
      const indent = look?.indent ?? 0;
      const need = widthIfNeeded(f, font, flat, w - TEXT_PAD - indent) + 2 * TEXT_PAD + indent;
      const { c0, c1 } = spillExtent(c, align, need, lefts, isEmpty, lo, hi);
      if (!onScreen && (c1 < f.firstCol || c0 > f.lastCol)) return;
      // Past the sheet's last column there is only empty sheet for a text to flow into.
      const open = c1 === lefts.length - 2 && align !== 'right';
      if (c0 !== c || c1 !== c || open) {
        for (let b = c0; b < c1; b += 1) covered.add(b);
        let sw = lefts[c1 + 1] - lefts[c0];
        const reach = align === 'center' ? (need + w) / 2 : need;
        if (open && lefts[c] - lefts[c0] + reach > sw) {
          sw = lefts[c] - lefts[c0] + reach;
          covered.add(c1);
        }
        span = { x: x - (lefts[c] - lefts[c0]), w: sw, align };
      }
    } else if (!onScreen) {
      return;
    }
    const shown = drawCell(g, f, kind, text, x, y, w, h, strongAt(c), font,
      tile.colors ? tile.colors[i] : 0, fill, span, look);
    if (rec && onScreen) {
      if (kind === PENDING) rec.placeholders.push([r, c]);
      else if (kind !== BLANK) rec.cells.push({ r, c, kind, text: shown });
    }
  };
  for (let c = f.firstCol; c <= f.lastCol; c += 1) {
    if (f.merges.length > 0 && mergeAt(f.merges, r, c)) continue; // drawn as one cell
    const cell = cellOf(c);
    if (cell && cell.kind !== BLANK) draw(c, cell, true);
  }
  // A text off the screen's left edge flowing right (or centred), and one off the right
  // edge flowing left: only the nearest non-empty cell beyond an empty edge can reach in.
  if (isEmpty(f.firstCol)) {
    let c = f.firstCol - 1;
    while (c >= lo && isEmpty(c)) c -= 1;
    const cell = c >= lo ? cellOf(c) : null;
    if (cell && cell.kind === TEXT) draw(c, cell, false);
  }
  if (isEmpty(f.lastCol)) {
    let c = f.lastCol + 1;
    while (c <= hi && isEmpty(c)) c += 1;
    const cell = c <= hi ? cellOf(c) : null;
    if (cell && cell.kind === TEXT) draw(c, cell, false);
  }
  return covered;
}

/**
 * Adds one row's grid lines to the path: the right line of each visible cell unless a
 * flowing text covers it or a fill lies on either side, and the bottom line of each cell
 * unless a fill lies above or below it (fills hide grid lines, as in the spreadsheet
 * application).
 */
function rowLines(g, f, tileAt, r, y, covered, withBottom) {
  const rowH = f.layout.height(r);
  const filled = (row, c) => f.looks !== null && cellFill(f, tileAt, row, c) !== null;
  // A border of the workbook takes the grid line's place (a double line keeps its gap).
  const edged = (row, c, side) => f.fileBorders && f.looks !== null && cellEdge(f, tileAt, row, c, side);
  const merged = f.merges.length > 0;
  const sameMerge = (ra, ca, rb, cb) => {
    const m = mergeAt(f.merges, ra, ca);
    return m !== null && rb >= m.r0 && rb <= m.r1 && cb >= m.c0 && cb <= m.c1;
  };
  for (let c = f.firstCol; c <= f.lastCol; c += 1) {
    if (covered.has(c) || filled(r, c) || filled(r, c + 1)) continue;
    if (edged(r, c, 'right') || edged(r, c + 1, 'left')) continue;
    if (merged && sameMerge(r, c, r, c + 1)) continue;
    const x = Math.round(f.m.gutterWidth + f.lefts[c + 1] - f.left) - 0.5;
    g.moveTo(x, y);
    g.lineTo(x, y + rowH);
  }
  if (!withBottom) return;
  const by = y + rowH - 0.5;
  let from = null;
  for (let c = f.firstCol; c <= f.lastCol + 1; c += 1) {
    const open =
      c <= f.lastCol && !filled(r, c) && !filled(r + 1, c) && !(merged && sameMerge(r, c, r + 1, c)) &&
      !edged(r, c, 'bottom') && !edged(r + 1, c, 'top');
    const x = f.m.gutterWidth + (c <= f.lastCol ? f.lefts[c] : f.width + f.left) - f.left;
    if (open && from === null) from = c === f.firstCol ? f.m.gutterWidth : x;
    if (!open && from !== null) {
      g.moveTo(from, by);
      g.lineTo(c > f.lastCol ? f.width : x, by);
      from = null;
    }
  }
}

/**
 * Strokes one border edge along a cell boundary: `at` is the boundary's pixel (x of a
 * vertical edge, y of a horizontal one), [from, to) its extent. Thin lines lie on the
 * grid line's pixel, wider ones are centred on the boundary.
 */
function strokeEdge(g, f, edge, vertical, at, from, to) {
  const edgeAt = Math.round(at);
  g.strokeStyle = edge.color ?? f.colors.ink;
  g.setLineDash(edge.dash);
  const line = (centre, width) => {
    g.lineWidth = width;
    g.beginPath();
    if (vertical) {
      g.moveTo(centre, from);
      g.lineTo(centre, to);
    } else {
      g.moveTo(from, centre);
      g.lineTo(to, centre);
    }
    g.stroke();
  };
  if (edge.double) {
    line(edgeAt - 1.5, 1);
    line(edgeAt + 0.5, 1);
  } else if (edge.width === 2) {
    line(edgeAt, 2);
  } else {
    line(edgeAt - 0.5, edge.width);
  }
  g.setLineDash([]);
}

/**
 * A diagonal line across the box (x, y, w, h): from the top-left corner down, or from the
 * bottom-left corner up; clipped to the box, a double line as two lines beside each other.
 */
function strokeDiagonal(g, f, edge, down, x, y, w, h) {
  if (w <= 0 || h <= 0) return;
  g.save();
  g.beginPath();
  g.rect(x, y, w, h);
  g.clip();
  g.strokeStyle = edge.color ?? f.colors.ink;
  g.setLineDash(edge.dash);
  const y0 = down ? y : y + h;
  const y1 = down ? y + h : y;
  // The unit normal of the line, for the two strokes of a double line.
  const length = Math.hypot(w, h);
  const nx = (down ? -h : h) / length;
  const ny = w / length;
  const line = (offset, width) => {
    g.lineWidth = width;
    g.beginPath();
    g.moveTo(x + nx * offset, y0 + ny * offset);
    g.lineTo(x + w + nx * offset, y1 + ny * offset);
    g.stroke();
  };
  if (edge.double) {
    line(-1, 1);
    line(1, 1);
  } else {
    line(0, edge.width);
  }
  g.restore();
}

/** Border edges of a box (x, y, w, h) as `borders` asks; `skip(side)` leaves one out. */
function strokeBorders(g, f, borders, x, y, w, h, skip = null) {
  const { left, right, top, bottom, diagonalDown, diagonalUp } = borders;
  if (diagonalDown) strokeDiagonal(g, f, diagonalDown, true, x, y, w, h);
  if (diagonalUp) strokeDiagonal(g, f, diagonalUp, false, x, y, w, h);
  if (top && !skip?.('top')) strokeEdge(g, f, top, false, y, x, x + w);
  if (bottom && !skip?.('bottom')) strokeEdge(g, f, bottom, false, y + h, x, x + w);
  if (left && !skip?.('left')) strokeEdge(g, f, left, true, x, y, y + h);
  if (right && !skip?.('right')) strokeEdge(g, f, right, true, x + w, y, y + h);
}

/**
 * The workbook's borders of one row's visible cells. An edge inside a merged range is not
 * drawn; a merge draws its top-left cell's edges around the whole range (paintMerge).
 */
function paintRowBorders(g, f, tileAt, r, y, h) {
  if (!f.looks || !f.fileBorders) return;
  for (let c = f.firstCol; c <= f.lastCol; c += 1) {
    const tile = tileAt(r, c);
    if (!tile || !tile.styles) continue;
    const borders = lookOf(f, tile, cellIndex(r, c))?.borders;
    if (!borders) continue;
    if (f.merges.length > 0 && mergeAt(f.merges, r, c)) continue;
    const x = f.m.gutterWidth + f.lefts[c] - f.left;
    strokeBorders(g, f, borders, x, y, f.lefts[c + 1] - f.lefts[c], h);
  }
}

/**
 * A merged range's border: its top-left cell's edges around the whole range (the cells it
 * covers hold no values, so only that cell's look is known). In the frozen band the range
 * shows one row high.
 */
function paintMergeBorders(g, f, tileAt, m, y, header) {
  if (!f.looks || !f.fileBorders) return;
  const tile = tileAt(m.r0, m.c0);
  const borders = tile ? lookOf(f, tile, cellIndex(m.r0, m.c0))?.borders : null;
  if (!borders) return;
  const x = f.m.gutterWidth + f.lefts[m.c0] - f.left;
  const w = f.lefts[m.c1 + 1] - f.lefts[m.c0];
  const h = header ? f.layout.height(0) : f.layout.span(m.r0, m.r1 + 1);
  strokeBorders(g, f, borders, x, y, w, h);
}

/** Fills the cell with its look's solid fill, if it has one; true when it did. */
function paintFill(g, f, tileAt, r, c, x, y, w, h) {
  const fill = f.looks ? cellFill(f, tileAt, r, c) : null;
  if (!fill) return false;
  g.fillStyle = fill;
  g.fillRect(x, y, w, h);
  return true;
}

/**
 * Draws a merged range as one cell at y (the top of its first row, possibly above the
 * clip): the top-left cell's fill (or the selection's) over the whole range, then its
 * value placed by its alignment in the range's width and height.
 */
function paintMerge(g, f, tileAt, m, y, withValue, header) {
  const { colors: k, sel, rec } = f;
  const x = f.m.gutterWidth + f.lefts[m.c0] - f.left;
  const w = f.lefts[m.c1 + 1] - f.lefts[m.c0];
  const h = header ? f.layout.height(0) : f.layout.span(m.r0, m.r1 + 1);
  const tile = tileAt(m.r0, m.c0);
  const i = cellIndex(m.r0, m.c0);
  const look = tile ? lookOf(f, tile, i) : null;
  const selected = !header && m.r0 <= sel.r1 && m.r1 >= sel.r0 && m.c0 <= sel.c1 && m.c1 >= sel.c0;
  const strong = selected && (!f.selSingle || f.flash);
  let background = k.sheet;
  if (strong) background = k.marker;
  else if (selected) background = k.markerWash;
  else if (look?.fill) background = look.fill;
  g.fillStyle = background;
  g.fillRect(x, y, w, h);
  if (!withValue || !tile) return;
  const kind = tile.kinds[i];
  if (kind === BLANK) return;
  let font = header ? f.fonts.bold : f.fonts.cell;
  if (look) font = header ? look.boldFont : look.font;
  // The value sits where its vertical alignment puts it in the whole range's height.
  const fill = tile.fills ? tile.fills.get(i) ?? null : null;
  const shown = drawCell(g, f, kind, tile.texts[i], x, y, w, h, strong || (selected && 'wash'), font,
    tile.colors ? tile.colors[i] : 0, fill, null, look);
  if (rec) rec.cells.push({ r: m.r0, c: m.c0, kind, text: shown, merge: [m.r1, m.c1] });
}

function paintBody(g, f, tileAt, top) {
  const { m, colors: k, sel, rec } = f;
  const gutter = m.gutterWidth;
  const layout = f.layout;
  const multi = !f.selSingle;
  const lines = [];
  g.save();
  g.beginPath();
  g.rect(gutter, top, f.width - gutter, f.height - top);
  g.clip();
  g.textBaseline = 'middle';
  useFont(g, f, f.fonts.cell);
  let next = top + layout.span(f.topV, f.rowsFrom);
  for (let r = f.rowsFrom; r < f.rowsTo; r += 1) {
    const y = next;
    const rowH = layout.height(r);
    next += rowH;
    const rowPending = f.loading && r >= f.loadedRows;
    const rowSelected = r >= sel.r0 && r <= sel.r1;
    // true on the selection's marker fill, 'wash' on its light wash or a find match.
    const strongAt = (c) => {
      if (rowSelected && c >= sel.c0 && c <= sel.c1) return multi || f.flash ? true : 'wash';
      return f.findKeys.size > 0 && f.findKeys.has(`${r}:${c}`) ? 'wash' : false;
    };
    for (let c = f.firstCol; c <= f.lastCol; c += 1) {
      const x = gutter + f.lefts[c] - f.left;
      const w = f.lefts[c + 1] - f.lefts[c];
      if (!rowPending && f.merges.length > 0 && mergeAt(f.merges, r, c)) continue;
      if (rowPending || !tileAt(r, c)) {
        placeholderBar(g, f, x, y, w);
        if (rec) rec.placeholders.push([r, c]);
        continue;
      }
      const selected = rowSelected && c >= sel.c0 && c <= sel.c1;
      if (selected && (multi || f.flash)) {
        g.fillStyle = k.marker;
        g.fillRect(x, y, w, rowH);
      } else if (selected || (f.findKeys.size > 0 && f.findKeys.has(`${r}:${c}`))) {
        g.fillStyle = k.markerWash;
        g.fillRect(x, y, w, rowH);
      } else {
        paintFill(g, f, tileAt, r, c, x, y, w, rowH);
      }
    }
    const covered = rowPending ? new Set() : paintRowTexts(g, f, tileAt, r, y, rowH, false, strongAt);
    lines.push([r, y, covered]);
  }
  for (const m of f.merges) {
    if (m.r1 < f.rowsFrom || m.r0 >= f.rowsTo) continue;
    if (f.loading && m.r0 >= f.loadedRows) continue;
    // A merge that starts in the frozen row shows its value there; here only its fill.
    const withValue = !(f.freeze && m.r0 === 0);
    paintMerge(g, f, tileAt, m, top + layout.span(f.topV, m.r0), withValue, false);
  }
  if (f.lineColor) {
    g.strokeStyle = f.lineColor;
    g.lineWidth = 1;
    g.beginPath();
    for (const [r, y, covered] of lines) rowLines(g, f, tileAt, r, y, covered, true);
    g.stroke();
  }
  for (const [r, y] of lines) paintRowBorders(g, f, tileAt, r, y, f.layout.height(r));
  for (const m of f.merges) {
    if (m.r1 < f.rowsFrom || m.r0 >= f.rowsTo) continue;
    if (f.loading && m.r0 >= f.loadedRows) continue;
    paintMergeBorders(g, f, tileAt, m, top + layout.span(f.topV, m.r0), false);
  }
  g.restore();
  f.font = ''; // restore() brought the previous font back
}

function paintActive(g, f, top) {
  const { m, active, sel } = f;
  let y;
  if (active.r >= f.rowsFrom && active.r < f.rowsTo) y = top + f.layout.span(f.topV, active.r);
  else if (f.freeze && active.r === 0) y = m.headerHeight;
  else return;
  if (active.c < f.firstCol || active.c > f.lastCol) return;
  // A merged active cell is outlined whole.
  const am = f.activeMerge;
  const c1 = am ? am.c1 : active.c;
  const h = am ? f.layout.span(am.r0, am.r1 + 1) : f.layout.height(active.r);
  const x = m.gutterWidth + f.lefts[active.c] - f.left;
  const w = f.lefts[c1 + 1] - f.lefts[active.c];
  const single = f.selSingle;
  g.save();
  g.beginPath();
  g.rect(m.gutterWidth, m.headerHeight, f.width - m.gutterWidth, f.height - m.headerHeight);
  g.clip();
  g.strokeStyle = single ? f.colors.ink : f.colors.markerInk;
  g.lineWidth = 2;
  g.strokeRect(x + 2, y + 2, w - 4, h - 4);
  g.restore();
  f.font = ''; // restore() brought the previous font back
}

function paintFrozen(g, f, tileAt) {
  const { m, colors: k, rec } = f;
  const gutter = m.gutterWidth;
  const y = m.headerHeight;
  const rowH = f.layout.height(0);
  g.save();
  g.beginPath();
  g.rect(gutter, y, f.width - gutter, rowH);
  g.clip();
  g.fillStyle = k.sheet;
  g.fillRect(gutter, y, f.width - gutter, rowH);
  g.textBaseline = 'middle';
  useFont(g, f, f.fonts.bold);
  for (let c = f.firstCol; c <= f.lastCol; c += 1) {
    const x = gutter + f.lefts[c] - f.left;
    const w = f.lefts[c + 1] - f.lefts[c];
    if (tileAt(0, c)) {
      if (!mergeAt(f.merges, 0, c)) paintFill(g, f, tileAt, 0, c, x, y, w, rowH);
      continue;
    }
    placeholderBar(g, f, x, y, w);
    if (rec) rec.placeholders.push([0, c]);
  }
  const covered = paintRowTexts(g, f, tileAt, 0, y, rowH, true, () => false);
  for (const m of f.merges) {
    if (m.r0 === 0 && m.c1 >= f.firstCol && m.c0 <= f.lastCol) {
      paintMerge(g, f, tileAt, m, y, true, true);
    }
  }
  if (f.lineColor) {
    g.strokeStyle = f.lineColor;
    g.lineWidth = 1;
    g.beginPath();
    rowLines(g, f, tileAt, 0, y, covered, false);
    g.stroke();
  }
  paintRowBorders(g, f, tileAt, 0, y, rowH);
  for (const m of f.merges) {
    if (m.r0 === 0 && m.c1 >= f.firstCol && m.c0 <= f.lastCol) paintMergeBorders(g, f, tileAt, m, y, true);
  }
  g.restore();
  f.font = ''; // restore() brought the previous font back
  g.fillStyle = k.ruleStrong;
  g.fillRect(gutter, y + rowH - 1, f.width - gutter, 1);
}

function paintHeader(g, f) {
  const { m, colors: k, sel } = f;
  const gutter = m.gutterWidth;
  const hh = m.headerHeight;
  g.fillStyle = k.chrome;
  g.fillRect(0, 0, f.width, hh);
  g.save();
  g.beginPath();
  g.rect(gutter, 0, f.width - gutter, hh);
  g.clip();
  useFont(g, f, f.fonts.header);
  g.textBaseline = 'middle';
  g.textAlign = 'center';
  for (let c = f.firstCol; c <= f.lastCol; c += 1) {
    const x = gutter + f.lefts[c] - f.left;
    const w = f.lefts[c + 1] - f.lefts[c];
    const selected = c >= sel.c0 && c <= sel.c1;
    if (selected) {
      g.fillStyle = k.marker;
      g.fillRect(x, 0, w, hh);
    }
    g.fillStyle = selected ? k.markerInk : k.inkSoft;
    g.fillText(columnLetters(c), x + w / 2, hh / 2 + 1);
    if (w >= 44) {
      const sorted = f.sortCol === c;
      const marked = sorted || f.filteredCols.has(c);
      const bx = x + w - 20;
      const mid = bx + 8;
      if (marked) {
        g.fillStyle = selected ? k.markerInk : k.marker;
        g.fillRect(bx + 1, 5, 14, 16);
        g.fillStyle = selected ? k.marker : k.markerInk;
      } else {
        g.fillStyle = selected ? k.markerInk : k.inkFaint;
      }
      let glyph = '▾';
      if (sorted) glyph = f.sortDescending ? '↓' : '↑';
      g.fillText(glyph, mid, hh / 2 + 1);
    }
    g.fillStyle = k.ruleStrong;
    g.fillRect(Math.round(x + w) - 1, 6, 1, 14);
  }
  g.restore();
  f.font = ''; // restore() brought the previous font back
}

function paintGutter(g, f, top) {
  const { m, colors: k, sel } = f;
  const gutter = m.gutterWidth;
  g.fillStyle = k.chrome;
  g.fillRect(0, m.headerHeight, gutter, f.height - m.headerHeight);
  useFont(g, f, f.fonts.header);
  g.textBaseline = 'middle';
  g.textAlign = 'right';
  const label = (r, y) => {
    const rowH = f.layout.height(r);
    const selected = r >= sel.r0 && r <= sel.r1;
    if (selected) {
      g.fillStyle = k.marker;
      g.fillRect(0, y, gutter, rowH);
    }
    const text = f.rowLabel(r);
    if (text) {
      g.fillStyle = selected ? k.markerInk : k.inkSoft;
      g.fillText(text, gutter - 9, y + rowH / 2 + 1);
    }
  };
  g.save();
  g.beginPath();
  g.rect(0, m.headerHeight, gutter, f.height - m.headerHeight);
  g.clip();
  if (f.freeze) label(0, m.headerHeight);
  g.beginPath();
  g.rect(0, top, gutter, f.height - top);
  g.clip();
  let y = top + f.layout.span(f.topV, f.rowsFrom);
  for (let r = f.rowsFrom; r < f.rowsTo; r += 1) {
    label(r, y);
    y += f.layout.height(r);
  }
  g.restore();
  f.font = ''; // restore() brought the previous font back
}

/** Paints the whole grid frame. */
export function paintGrid(g, f) {
  const top = f.bodyTop;
  const tileAt = tileLookup(f);
  g.fillStyle = f.colors.sheet;
  g.fillRect(0, 0, f.width, f.height);
  paintBody(g, f, tileAt, top);
  paintActive(g, f, top);
  if (f.freeze) {
    paintFrozen(g, f, tileAt);
    if (f.active.r === 0) paintActive(g, f, top);
  }
  paintHeader(g, f);
  paintGutter(g, f, top);
  g.fillStyle = f.colors.ruleStrong;
  g.fillRect(f.m.gutterWidth - 1, 0, 1, f.height);
  g.fillRect(0, f.m.headerHeight - 1, f.width, 1);
}
