// Pointer input on the grid: wheel scrolling, clicks on cells, column resizing and
// autofit, the rail and the horizontal bar.
import { BLOCK_COLS, BLOCK_ROWS } from './block.js';
import { autofitWidth, columnAt, dragWidth } from './columns.js';
import { $ } from './dom.js';
import { columnCount, displayedRows } from './geometry.js';
import { BLANK } from './kinds.js';

const EDGE_REACH = 4;

/** Pointer position in the element's own CSS pixels (whatever zoom applies). */
function localPoint(el, event) {
  const rect = el.getBoundingClientRect();
  const sx = rect.width > 0 ? el.clientWidth / rect.width : 1;
  const sy = rect.height > 0 ? el.clientHeight / rect.height : 1;
  return { x: (event.clientX - rect.left) * sx, y: (event.clientY - rect.top) * sy };
}

export function installGridInput(app) {
  const canvas = $('grid');
  const rail = $('rail');
  const hrail = $('hrail');
  const grid = app.grid;
  const view = () => app.current?.view ?? null;

  /** What lies under a canvas point: corner, header, gutter or a cell, with row and column. */
  grid.hitTest = (x, y) => {
    const v = view();
    const m = grid.metrics();
    if (!v) return null;
    const top = grid.bodyTop();
    const rows = displayedRows(v);
    const column = columnAt(v.lefts, x - m.gutterWidth + v.left);
    let row;
    if (app.current.freeze && y >= m.headerHeight && y < top) row = 0;
    else row = grid.rowLayout().rowAt(v.topV, y - top);
    row = Math.min(Math.max(row, 0), rows - 1);
    if (y < m.headerHeight)
      return { area: x < m.gutterWidth ? 'corner' : 'header', r: row, c: column };
    if (x < m.gutterWidth) return { area: 'gutter', r: row, c: column };
    return { area: 'cell', r: row, c: column };
  };

  /** The column whose right edge is within reach of x in the header, or -1. */
  const edgeAt = (x, y) => {
    const v = view();
    const m = grid.metrics();
    if (!v || y >= m.headerHeight || x < m.gutterWidth - EDGE_REACH) return -1;
    const sheetX = x - m.gutterWidth + v.left;
    const c = columnAt(v.lefts, sheetX);
    if (Math.abs(sheetX - v.lefts[c + 1]) <= EDGE_REACH) return c;
    if (c > 0 && Math.abs(sheetX - v.lefts[c]) <= EDGE_REACH) return c - 1;
    return -1;
  };

  const onMenuButton = (x, y) => {
    const v = view();
    const m = grid.metrics();
    if (!v || y >= m.headerHeight || x < m.gutterWidth) return false;
    const c = columnAt(v.lefts, x - m.gutterWidth + v.left);
    const w = v.lefts[c + 1] - v.lefts[c];
    const right = m.gutterWidth + v.lefts[c + 1] - v.left;
    return w >= 44 && x >= right - 20 && x < right;
  };

  const setWidth = (c, width) => {
    const v = view();
    v.widths[c] = width;
    v.fixedWidth.add(c);
    v.userWidths.add(c);
  };

  // ---- wheel ----
  canvas.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      const v = view();
      if (!v) return;
      const unit = e.deltaMode === 1 ? 34 : e.deltaMode === 2 ? 34 * grid.visibleRows() : 1;
      const dy = e.deltaY * unit;
      const dx = e.deltaX * unit;
      let { topV, left } = v;
      if (e.shiftKey && dx === 0) left += dy;
      else {
        if (dy !== 0) topV += Math.sign(dy) * Math.ceil(Math.abs(dy) / 34);
        left += dx;
      }
      grid.scrollTo(topV, left);
    },
    { passive: false },
  );

  // ---- presses on the canvas ----
  let drag = null;
  let selecting = null; // a selection being dragged: {area, r, c} of the last cell

  /** Extends the dragged selection to the cell under the pointer. */
  const extendTo = (e) => {
    const { x, y } = localPoint(canvas, e);
    const hit = grid.hitTest(x, y);
    if (!hit) return;
    const { area } = selecting;
    if (area === 'header') {
      if (hit.c !== selecting.c) app.selectColumns(hit.c, true);
    } else if (area === 'gutter') {
      if (hit.r !== selecting.r) app.selectRows(hit.r, true);
    } else if (hit.r !== selecting.r || hit.c !== selecting.c) {
      app.moveActive(hit.r, hit.c, true);
    }
    selecting = { area, r: hit.r, c: hit.c };
  };
  canvas.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !view()) return;
    canvas.focus({ preventScroll: true });
    const { x, y } = localPoint(canvas, e);
    const edge = edgeAt(x, y);
    if (edge >= 0) {
      e.preventDefault();
      const v = view();
      const scale = canvas.clientWidth / canvas.getBoundingClientRect().width || 1;
      const startWidth = v.lefts[edge + 1] - v.lefts[edge];
      drag = { column: edge, startX: e.clientX, startWidth, scale };
      return;
    }
    if (onMenuButton(x, y)) {
      e.preventDefault();
      const v = view();
      app.openColumnMenu(columnAt(v.lefts, x - grid.metrics().gutterWidth + v.left));
      return;
    }
    app.closeColumnMenu();
    const hit = grid.hitTest(x, y);
    if (!hit) return;
    e.preventDefault();
    const shift = e.shiftKey;
    if (hit.area === 'corner') {
      app.selectAll();
      return;
    }
    if (hit.area === 'header') app.selectColumns(hit.c, shift);
    else if (hit.area === 'gutter') app.selectRows(hit.r, shift);
    else app.moveActive(hit.r, hit.c, shift);
    selecting = { area: hit.area, r: hit.r, c: hit.c };
  });

  window.addEventListener('mousemove', (e) => {
    if (drag) {
      const width = dragWidth(drag.startWidth, (e.clientX - drag.startX) * drag.scale);
      setWidth(drag.column, width);
      grid.recomputeLefts();
      app.saveLayout();
      return;
    }
    if (selecting && e.buttons & 1) {
      extendTo(e);
      return;
    }
    if (e.target !== canvas) return;
    const { x, y } = localPoint(canvas, e);
    let cursor = 'cell';
    if (edgeAt(x, y) >= 0) cursor = 'col-resize';
    else if (onMenuButton(x, y)) cursor = 'pointer';
    if (canvas.style.cursor !== cursor) canvas.style.cursor = cursor;
  });
  window.addEventListener('mouseup', () => {
    drag = null;
    selecting = null;
  });

  canvas.addEventListener('dblclick', (e) => {
    const { x, y } = localPoint(canvas, e);
    const edge = edgeAt(x, y);
    if (edge < 0) return;
    const v = view();
    const lastRow = displayedRows(v) - 1;
    const c0 = Math.min(v.active.c, v.anchor.c);
    const c1 = Math.max(v.active.c, v.anchor.c);
    const wholeColumns =
      Math.min(v.active.r, v.anchor.r) === 0 && Math.max(v.active.r, v.anchor.r) >= lastRow;
    const columns = [];
    if (wholeColumns && edge >= c0 && edge <= c1) for (let c = c0; c <= c1; c += 1) columns.push(c);
    else columns.push(edge);
    for (const c of columns) autofit(c);
  });

  /** Widest cached text of a column (used when the back end offers no longest texts). */
  const widestCached = (c) => {
    const tab = app.current;
    const prefix = `${tab.sheet}:${tab.view.viewGen}:`;
    const bc = Math.floor(c / BLOCK_COLS);
    let widest = 0;
    for (const [key, tile] of tab.tiles.entries()) {
      if (!key.startsWith(prefix) || !key.endsWith(`:${bc}`)) continue;
      const br = Number(key.slice(prefix.length).split(':')[0]);
      for (let r = 0; r < BLOCK_ROWS; r += 1) {
        const i = r * BLOCK_COLS + (c % BLOCK_COLS);
        if (tile.kinds[i] === BLANK) continue;
        const font = br === 0 && r === 0 ? grid.fonts().bold : grid.fonts().cell;
        widest = Math.max(widest, grid.textWidth(tile.texts[i], font));
      }
    }
    return widest;
  };

  const autofit = async (c) => {
    const tab = app.current;
    const v = tab.view;
    const sheet = tab.sheet;
    let widest;
    try {
      const texts = await app.invoke('longest_texts', { sheet, col: c });
      if (app.current !== tab || tab.view !== v) return;
      widest = 0;
      for (const text of Array.isArray(texts) ? texts : []) {
        widest = Math.max(widest, grid.textWidth(String(text), grid.fonts().cell));
      }
      const header = app.grid.cellAt(0, c);
      if (header && header.kind !== BLANK) {
        widest = Math.max(widest, grid.textWidth(header.text, grid.fonts().bold));
      }
    } catch {
      // Without the back end's longest texts, measure what the cache holds of the column.
      if (app.current !== tab || tab.view !== v) return;
      widest = widestCached(c);
    }
    setWidth(c, autofitWidth(widest));
    grid.recomputeLefts();
    app.saveLayout();
  };
  grid.autofit = autofit;

  // ---- rail and horizontal bar ----
  const railDrag = (e) => {
    const v = view();
    if (!v) return;
    const { y } = localPoint(rail, e);
    const height = rail.clientHeight || 1;
    grid.scrollTo(Math.floor((y / height) * displayedRows(v)), v.left);
  };
  const hbarDrag = (e) => {
    const v = view();
    if (!v) return;
    const { x } = localPoint(hrail, e);
    const total = v.lefts[columnCount(v)];
    const left = (x / (hrail.clientWidth || 1)) * total - grid.bodyWidth() / 2;
    grid.scrollTo(v.topV, left);
  };
  for (const [el, onDrag] of [
    [rail, railDrag],
    [hrail, hbarDrag],
  ]) {
    el.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      el.setPointerCapture(e.pointerId);
      onDrag(e);
    });
    el.addEventListener('pointermove', (e) => {
      if (el.hasPointerCapture(e.pointerId)) onDrag(e);
    });
  }
}
