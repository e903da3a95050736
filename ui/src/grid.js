// The grid controller: canvas sizing, coalesced repaints, block fetching and scrolling for
// the sheet on screen (the current DocTab's current SheetView).
import { BLOCK_COLS, BLOCK_ROWS, NO_ROW, parseBlock } from './block.js';
import { blockComplete, blockOnScreen, neededBlocks } from './block-plan.js';
import { autoWidth, computeLefts, visibleColumns } from './columns.js';
import { $ } from './dom.js';
import { formatCount } from './format.js';
import {
  bodyTop,
  clampLeft,
  clampTop,
  columnCount,
  displayedRows,
  drawnRows,
  leftForSpan,
  rowsEndingAt,
  topForRow,
  visibleRows,
} from './geometry.js';
import { prepareLooks } from './cell-looks.js';
import { growByMerges, mergeAt, mergesIn } from './merges.js';
import { TextMeasure, flatText, paintGrid } from './grid-paint.js';
import { hbarThumb, paintRail } from './rail.js';
import { RowLayout } from './row-heights.js';
import { blockKey } from './tile-cache.js';
import { cssZoom } from './shell.js';

const COLOR_PROPS = {
  sheet: '--sheet',
  chrome: '--chrome',
  rule: '--rule',
  ruleStrong: '--rule-strong',
  cellLine: '--cell-line',
  ink: '--ink',
  inkSoft: '--ink-soft',
  inkFaint: '--ink-faint',
  marker: '--marker',
  markerWash: '--marker-wash',
  markerInk: '--marker-ink',
  fault: '--fault',
  placeholder: '--placeholder',
  railLoaded: '--rail-loaded',
};

function pixels(style, name, fallback) {
  const value = parseFloat(style.getPropertyValue(name));
  return Number.isFinite(value) && value > 0 ? value : fallback;
}

/** Size of a canvas's box in CSS pixels and the backing scale that makes it crisp. */
function measureBox(canvas) {
  const cssWidth = canvas.clientWidth;
  const cssHeight = canvas.clientHeight;
  const rect = canvas.getBoundingClientRect();
  const visual = cssWidth > 0 ? rect.width / cssWidth : 1;
  const scale = (window.devicePixelRatio || 1) * (visual > 0 ? visual : cssZoom());
  return { width: cssWidth, height: cssHeight, scale };
}

export function installGrid(app) {
  const canvas = $('grid');
  const railCanvas = $('railc');
  const hrail = $('hrail');
  const hthumb = $('hthumb');
  const g = canvas.getContext('2d', { alpha: false });
  const rg = railCanvas.getContext('2d');
  const measure = new TextMeasure(document.createElement('canvas').getContext('2d'));
  const box = { width: 0, height: 0, scale: 1 };
  const railBox = { width: 0, height: 0, scale: 1 };
  let colors = {};
  let m = { rowHeight: 24, headerHeight: 26, gutterWidth: 72 };
  let fonts = {};
  let frameRequested = false;
  let inflight = new Set();
  let last = null; // geometry of the last paint
  const grid = {
    /** Set by the test build: receives what each paint drew. */
    recorder: null,
    paintCount: 0,
  };
  app.grid = grid;

  const current = () => {
    const tab = app.current;
    return tab && tab.view ? { tab, view: tab.view, sheet: tab.sheet } : null;
  };

  grid.readTheme = () => {
    const style = getComputedStyle(document.documentElement);
    colors = {};
    for (const [key, prop] of Object.entries(COLOR_PROPS)) {
      colors[key] = style.getPropertyValue(prop).trim() || '#000';
    }
    m = {
      rowHeight: pixels(style, '--row-height', 24),
      headerHeight: pixels(style, '--header-height', 26),
      gutterWidth: pixels(style, '--gutter-width', 72),
    };
    const family = style.getPropertyValue('--font-ui').trim() || 'sans-serif';
    fonts = {
      cell: `400 13px ${family}`,
      bold: `600 13px ${family}`,
      header: `400 12px ${family}`,
      notSaved: `italic 400 12px ${family}`,
    };
    measure.clear();
  };
  grid.fonts = () => fonts;
  grid.metrics = () => m;
  grid.measure = measure;

  grid.resize = () => {
    for (const [el, target, context] of [
      [canvas, box, g],
      [railCanvas, railBox, rg],
    ]) {
      const size = measureBox(el);
      const w = Math.max(0, Math.round(size.width * size.scale));
      const h = Math.max(0, Math.round(size.height * size.scale));
      if (el.width !== w) el.width = w;
      if (el.height !== h) el.height = h;
      target.width = size.width;
      target.height = size.height;
      target.scale = size.scale;
      context.setTransform(size.scale, 0, 0, size.scale, 0, 0);
    }
    grid.clampScroll();
    grid.paintNow();
  };

  grid.requestPaint = () => {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(() => {
      frameRequested = false;
      grid.paintNow();
    });
  };

  grid.bodyWidth = () => Math.max(0, box.width - m.gutterWidth);

  /** Pixel heights of the rows of the sheet on screen (every row alike until the file says). */
  let plainLayout = new RowLayout(m.rowHeight);
  grid.rowLayout = () => {
    const heights = app.current?.view?.rowHeights;
    if (heights) return heights.layout(m.rowHeight);
    if (plainLayout.def !== m.rowHeight) plainLayout = new RowLayout(m.rowHeight);
    return plainLayout;
  };
  grid.visibleRows = () =>
    visibleRows(box.height, m, Boolean(app.current?.freeze), grid.rowLayout(),
      app.current?.view?.topV ?? 1);
  grid.bodyTop = () => bodyTop(m, Boolean(app.current?.freeze), grid.rowLayout());
  /** Rows that fit whole on screen with row `r` the last of them. */
  const rowsUpTo = (r) => rowsEndingAt(box.height, m, Boolean(app.current?.freeze), grid.rowLayout(), r);

  grid.recomputeLefts = () => {
    const cur = current();
    if (!cur) return;
    cur.view.lefts = computeLefts(cur.view.widths, columnCount(cur.view));
    grid.clampScroll();
    grid.requestPaint();
  };

  grid.clampScroll = () => {
    const cur = current();
    if (!cur) return;
    const { view, tab } = cur;
    const total = view.lefts[view.lefts.length - 1];
    const rows = displayedRows(view);
    view.topV = clampTop(view.topV, rows, rowsUpTo(rows - 1), tab.freeze);
    view.left = clampLeft(view.left, total, grid.bodyWidth());
  };

  grid.scrollTo = (topV, left) => {
    const cur = current();
    if (!cur) return;
    cur.view.topV = topV;
    cur.view.left = left;
    grid.clampScroll();
    grid.requestPaint();
  };

  grid.ensureActiveVisible = () => {
    const cur = current();
    if (!cur) return;
    const { view, tab } = cur;
    const { r, c } = view.active;
    view.topV = topForRow(r, view.topV, grid.visibleRows(), tab.freeze, rowsUpTo(r));
    const x = view.lefts[c] ?? 0;
    const w = (view.lefts[c + 1] ?? x) - x;
    view.left = leftForSpan(x, w, view.left, grid.bodyWidth());
    grid.clampScroll();
  };

  /** The cached cell at (row, column) of the sheet on screen: {kind, text} or null. */
  grid.cellAt = (r, c) => {
    const cur = current();
    if (!cur) return null;
    const br = Math.floor(r / BLOCK_ROWS);
    const bc = Math.floor(c / BLOCK_COLS);
    const tile = cur.tab.tiles.get(blockKey(cur.sheet, cur.view.viewGen, br, bc));
    if (!tile) return null;
    const i = (r % BLOCK_ROWS) * BLOCK_COLS + (c % BLOCK_COLS);
    return { kind: tile.kinds[i], text: tile.texts[i] };
  };

  /** Source row number (0-based) of a displayed row, or null while unknown. */
  grid.sourceRow = (r) => {
    const cur = current();
    if (!cur) return null;
    if (!cur.view.viewed) return r;
    const tile = cur.tab.tiles.get(
      blockKey(cur.sheet, cur.view.viewGen, Math.floor(r / BLOCK_ROWS), 0),
    );
    const label = tile?.labels?.[r % BLOCK_ROWS];
    return label === undefined || label === NO_ROW ? null : label;
  };

  const rowLabelCache = new Map();
  const rowLabel = (r) => {
    const source = grid.sourceRow(r);
    if (source === null) return '';
    let text = rowLabelCache.get(source);
    if (text === undefined) {
      if (rowLabelCache.size > 4000) rowLabelCache.clear();
      text = formatCount(source + 1);
      rowLabelCache.set(source, text);
    }
    return text;
  };

  /** The document's cell looks ready to paint in the current theme, or null. */
  const looksOf = (tab) => {
    if (!tab.looks) return null;
    const key = `${app.isDark?.() ? 'dark' : 'light'}|${fonts.cell}`;
    if (tab.looks.key !== key) {
      tab.looks.key = key;
      const family = fonts.cell.replace(/^400 13px /, '');
      tab.looks.prepared = prepareLooks(tab.looks.raw, family, app.isDark?.() ?? false);
    }
    return tab.looks.prepared.length > 0 ? tab.looks.prepared : null;
  };

  /** Builds the description of one frame from the state on screen. */
  const buildFrame = (cur) => {
    const { tab, view, sheet } = cur;
    const freeze = tab.freeze;
    const rows = displayedRows(view);
    const layout = grid.rowLayout();
    const bodyWidth = grid.bodyWidth();
    const cols = columnCount(view);
    if (view.lefts.length !== cols + 1) view.lefts = computeLefts(view.widths, cols);
    view.topV = clampTop(view.topV, rows, rowsUpTo(rows - 1), freeze);
    const visible = grid.visibleRows();
    view.left = clampLeft(view.left, view.lefts[cols], bodyWidth);
    const { first, last: lastCol } = visibleColumns(view.lefts, view.left, bodyWidth);
    const { from, to } = drawnRows(view.topV, visible, rows);
    const a = view.active;
    const b = view.anchor;
    const inView = Boolean(view.viewed);
    // Merges place cells by their sheet rows, which a sort or filter view reorders.
    const allMerges = inView ? null : view.merges;
    const merges = allMerges
      ? mergesIn(allMerges, from, to - 1, first, lastCol).concat(
          freeze && from > 0 ? mergesIn(allMerges, 0, 0, first, lastCol).filter((m) => m.r1 < from) : [],
        )
      : [];
    const sel = growByMerges(
      { r0: Math.min(a.r, b.r), r1: Math.max(a.r, b.r), c0: Math.min(a.c, b.c), c1: Math.max(a.c, b.c) },
      allMerges,
    );
    const activeMerge = allMerges ? mergeAt(allMerges, a.r, a.c) : null;
    const selSingle =
      (sel.r0 === sel.r1 && sel.c0 === sel.c1) ||
      (activeMerge !== null && activeMerge.r0 === sel.r0 && activeMerge.r1 === sel.r1 &&
        activeMerge.c0 === sel.c0 && activeMerge.c1 === sel.c1);
    const status = view.status;
    let lineColor = null;
    if (app.settings.borders) lineColor = colors.cellLine;
    else if (app.gridlinesShown ? app.gridlinesShown(view) : app.settings.gridlines) {
      lineColor = colors.rule;
    }
    app.syncGridButton?.();
    return {
      width: box.width,
      height: box.height,
      m,
      colors,
      fonts,
      measure,
      freeze,
      rows,
      visible,
      layout,
      bodyTop: bodyTop(m, freeze, layout),
      topV: view.topV,
      left: view.left,
      lefts: view.lefts,
      firstCol: first,
      lastCol,
      bodyWidth,
      rowsFrom: from,
      rowsTo: to,
      inView,
      loading: !inView && !status.done,
      loadedRows: status.rows,
      active: a,
      sel,
      selSingle,
      activeMerge,
      merges,
      flash: Boolean(app.copyFlash),
      findKeys: tab.find.keys,
      lineColor,
      // The workbook's own borders show with the Borders button, as its stronger grid lines do.
      fileBorders: Boolean(app.settings.borders),
      tiles: tab.tiles,
      looks: looksOf(tab),
      sheet,
      viewGen: view.viewGen,
      sortCol: view.sort ? view.sort.col : -1,
      sortDescending: Boolean(view.sort?.descending),
      filteredCols: new Set(view.filters.keys()),
      rowLabel,
      rec: grid.recorder ? { cells: [], placeholders: [] } : null,
    };
  };

  grid.paintNow = () => {
    const cur = current();
    if (!cur || box.width === 0 || box.height === 0 || !cur.view.status) {
      // No grid yet: show the empty sheet colour rather than an opaque canvas's black.
      if (box.width > 0 && box.height > 0) {
        g.fillStyle = colors.sheet;
        g.fillRect(0, 0, box.width, box.height);
      }
      last = null;
      return;
    }
    const f = buildFrame(cur);
    paintGrid(g, f);
    grid.paintCount += 1;
    last = { tab: cur.tab, view: cur.view, sheet: cur.sheet, ...pick(f) };
    if (f.rec) grid.recorder(f, f.rec);
    paintRailAndBar(cur, f);
    collectBlocks(cur, f);
  };

  const pick = (f) => ({
    firstCol: f.firstCol,
    lastCol: f.lastCol,
    rowsFrom: f.rowsFrom,
    rowsTo: f.rowsTo,
    rows: f.rows,
    visible: f.visible,
  });
  grid.lastFrame = () => last;

  const paintRailAndBar = (cur, f) => {
    if (railBox.height > 0) {
      const hitRows = cur.tab.find.hits.map((hit) => hit[0]);
      paintRail(rg, {
        width: railBox.width,
        height: railBox.height,
        rows: f.rows,
        loadedRows: f.inView ? f.rows : Math.min(f.rows, f.loadedRows),
        loading: f.loading,
        hitRows,
        topV: f.topV,
        visible: f.visible,
        colors,
      });
    }
    const barWidth = hrail.clientWidth;
    const thumb = hbarThumb(barWidth, f.lefts[f.lefts.length - 1], f.bodyWidth, f.left);
    hthumb.hidden = thumb === null;
    if (thumb) {
      hthumb.style.width = `${thumb.width}px`;
      hthumb.style.left = `${thumb.left}px`;
    }
  };

  const collectBlocks = (cur, f) => {
    const blocks = neededBlocks({
      firstCol: f.firstCol,
      lastCol: f.lastCol,
      rowsFrom: f.rowsFrom,
      rowsTo: Math.max(f.rowsFrom + 1, f.rowsTo),
      inView: f.inView,
    });
    for (const [br, bc] of blocks) {
      if (!cur.tab.tiles.get(blockKey(cur.sheet, cur.view.viewGen, br, bc))) {
        fetchBlock(cur.tab, cur.sheet, cur.view, br, bc);
      }
    }
  };

  /** Fetches one block unless a fetch with the same key is already in flight. */
  const fetchBlock = (tab, sheet, view, br, bc) => {
    const viewGen = view.viewGen;
    const key = blockKey(sheet, viewGen, br, bc);
    const marks = inflight;
    if (marks.has(key)) return false;
    marks.add(key);
    const gen = app.gen;
    const inView = Boolean(view.viewed);
    const r0 = br * BLOCK_ROWS;
    const c0 = bc * BLOCK_COLS;
    app
      .invoke(inView ? 'read_view' : 'read_window', {
        sheet,
        r0,
        r1: r0 + BLOCK_ROWS,
        c0,
        c1: c0 + BLOCK_COLS,
      })
      .then(
        (buffer) => {
          marks.delete(key);
          if (app.gen !== gen || !(buffer instanceof ArrayBuffer)) return;
          const tile = parseBlock(buffer, inView);
          tile.complete = blockComplete(tile.pending, view.status, r0, inView);
          tab.tiles.put(key, tile);
          if (app.current !== tab || tab.sheet !== sheet || tab.view !== view) return;
          if (br === 0 && viewGen === view.viewGen) autoSize(view, tile, bc);
          if (inView && bc === 0 && Math.floor(view.active.r / BLOCK_ROWS) === br) {
            app.refreshCellRef?.();
          }
          grid.requestPaint();
        },
        () => marks.delete(key),
      );
    return true;
  };

  /** Fetches again the visible cached blocks of the sheet on screen that may still change. */
  grid.refetchIncomplete = () => {
    const cur = current();
    if (!cur || !last || last.view !== cur.view) return 0;
    const prefix = `${cur.sheet}:${cur.view.viewGen}:`;
    let count = 0;
    for (const [key, tile] of cur.tab.tiles.entries()) {
      if (tile.complete || !key.startsWith(prefix)) continue;
      const [br, bc] = key.slice(prefix.length).split(':').map(Number);
      if (!blockOnScreen(br, bc, last)) continue;
      if (fetchBlock(cur.tab, cur.sheet, cur.view, br, bc)) count += 1;
    }
    return count;
  };

  /** Forgets every fetch in flight (switching files). */
  grid.resetInflight = () => {
    inflight = new Set();
  };

  /** Automatic column sizing from a block of block row 0. */
  const autoSize = (view, tile, bc) => {
    const status = view.status;
    if (tile.pending || !status) return;
    if (status.rows < 40 && !status.done) return;
    const cols = columnCount(view);
    let changed = false;
    for (let i = 0; i < BLOCK_COLS; i += 1) {
      const c = bc * BLOCK_COLS + i;
      if (c >= cols || view.fixedWidth.has(c) || view.autoDone.has(c)) continue;
      let widest = 0;
      for (let r = 0; r < 40; r += 1) {
        const text = tile.texts[r * BLOCK_COLS + i];
        if (!text) continue;
        const line = text.split(/\r\n|\r|\n/, 1)[0];
        widest = Math.max(widest, measure.width(fonts.bold, line));
      }
      view.widths[c] = autoWidth(widest);
      view.autoDone.add(c);
      changed = true;
    }
    if (changed) grid.recomputeLefts();
  };

  /** Width of the cell font's widest digit, which file column widths are scaled to. */
  grid.digitWidth = () => {
    let widest = 0;
    for (let d = 0; d <= 9; d += 1) widest = Math.max(widest, measure.width(fonts.cell, String(d)));
    return widest > 0 ? widest : 7;
  };

  /** Width of a text in the cell font, with line breaks drawn as spaces. */
  grid.textWidth = (text, font = fonts.cell) => measure.width(font, flatText(text));

  grid.canvasBox = () => ({ ...box });
  grid.readTheme();
  new ResizeObserver(() => grid.resize()).observe(canvas);
  new ResizeObserver(() => grid.resize()).observe(railCanvas);
  window.addEventListener('resize', () => grid.resize());
}
