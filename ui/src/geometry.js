// Row and column geometry of the grid: counts, visible ranges and scroll clamping.
// Metrics `m` are {rowHeight, headerHeight, gutterWidth} in CSS pixels. Where rows have
// heights of their own, `layout` is the sheet's RowLayout (row-heights.js); without it every
// row is `m.rowHeight` high.

/** Rows the grid shows: the view's rows plus the header row, or the loaded/estimated rows. */
export function displayedRows(view) {
  if (view.viewed) return view.viewed.shown + 1;
  const s = view.status;
  if (!s) return 1;
  return Math.max(s.rows, s.done ? 0 : s.estimated_rows, 1);
}

export function columnCount(view) {
  return Math.max(1, view.status?.cols ?? 0);
}

/** y where body rows start: under the header, and under row 0 when it is frozen. */
export function bodyTop(m, freeze, layout = null) {
  return m.headerHeight + (freeze ? (layout ? layout.height(0) : m.rowHeight) : 0);
}

/** Fully visible body rows from row `topV` on (at least 1); a paint draws one more. */
export function visibleRows(canvasHeight, m, freeze, layout = null, topV = 1) {
  const room = canvasHeight - bodyTop(m, freeze, layout);
  if (!layout) return Math.max(1, Math.floor(room / m.rowHeight));
  return layout.fit(topV, room, 1);
}

/** Body rows that fit whole on screen with row `bottom` the last of them (at least 1). */
export function rowsEndingAt(canvasHeight, m, freeze, layout, bottom) {
  const room = canvasHeight - bodyTop(m, freeze, layout);
  if (!layout) return Math.max(1, Math.floor(room / m.rowHeight));
  return layout.fit(bottom, room, -1);
}

export function firstBodyRow(freeze) {
  return freeze ? 1 : 0;
}

/** `visible` here counts the rows that fit with the last displayed row at the bottom. */
export function clampTop(topV, rows, visible, freeze) {
  const first = firstBodyRow(freeze);
  const last = Math.max(first, rows - visible);
  return Math.min(Math.max(Math.floor(topV), first), last);
}

export function clampLeft(left, totalWidth, bodyWidth) {
  return Math.min(Math.max(left, 0), Math.max(0, totalWidth - bodyWidth));
}

/** Body rows drawn by a paint: [from, to) within the displayed rows. */
export function drawnRows(topV, visible, rows) {
  return { from: topV, to: Math.min(rows, topV + visible + 1) };
}

/**
 * New topV that brings row `r` into view, or the old one when it already is. `visible` counts
 * the rows that fit from topV down, `fitUp` those that fit with `r` the last (the same when
 * every row is as high).
 */
export function topForRow(r, topV, visible, freeze, fitUp = visible) {
  const first = firstBodyRow(freeze);
  if (r < topV) return Math.max(first, r);
  if (r > topV + visible - 1) return Math.max(first, r - fitUp + 1);
  return topV;
}

/** New `left` that brings the column span [x, x + w) inside the body. */
export function leftForSpan(x, w, left, bodyWidth) {
  if (x < left) return x;
  if (x + w > left + bodyWidth) return Math.min(x, x + w - bodyWidth);
  return left;
}
