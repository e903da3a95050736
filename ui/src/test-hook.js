// Test builds only: a read-only window onto the page's state and what the canvas drew,
// plus timing helpers for paint measurements. Release bundles never include this module.
import { columnCount, displayedRows } from './geometry.js';

export function installTestHook(app) {
  let last = null;
  let firstCells = null; // {gen, at}
  let openStarted = null; // {gen, at}
  const seen = { cellsWhileLoading: false, placeholdersWhileLoading: false };
  const calls = [];
  const invoke = app.invoke;
  app.invoke = (command, args) => {
    const at = performance.now();
    // Recorded when sent; `ok` and `ms` are filled in when the answer arrives.
    const entry = { command, args, at, ms: null, ok: null };
    if (calls.length < 5000) calls.push(entry);
    const done = (ok) => {
      entry.ms = performance.now() - at;
      entry.ok = ok;
    };
    const result = invoke(command, args);
    result.then(
      () => done(true),
      () => done(false),
    );
    return result;
  };
  const openPath = app.openPath;
  app.openPath = (path) => {
    openStarted = { at: performance.now(), gen: app.gen + 1 };
    return openPath(path);
  };

  const record = (f, rec) => {
    last = {
      cells: rec.cells,
      placeholders: rec.placeholders,
      topV: f.topV,
      left: f.left,
      rows: f.rows,
      visible: f.visible,
      firstCol: f.firstCol,
      lastCol: f.lastCol,
      rowsFrom: f.rowsFrom,
      rowsTo: f.rowsTo,
      loading: f.loading,
      loadedRows: f.loadedRows,
      freeze: f.freeze,
      /** Pixel heights of row 0 and of the drawn rows, from rowsFrom on. */
      row0Height: f.layout.height(0),
      heights: Array.from({ length: f.rowsTo - f.rowsFrom }, (_, i) => f.layout.height(f.rowsFrom + i)),
      widths: Array.from({ length: f.lastCol - f.firstCol + 1 }, (_, i) => {
        const c = f.firstCol + i;
        return f.lefts[c + 1] - f.lefts[c];
      }),
    };
    const bodyCells = rec.cells.some((cell) => cell.r > 0);
    if (f.loading && bodyCells) seen.cellsWhileLoading = true;
    if (f.loading && rec.placeholders.some(([r]) => r >= f.loadedRows))
      seen.placeholdersWhileLoading = true;
    if (bodyCells && (!firstCells || firstCells.gen !== app.gen)) {
      firstCells = { gen: app.gen, at: performance.now() };
    }
  };
  app.grid.recorder = record;

  const flush = () => {
    // Reading one pixel makes the canvas rasterise everything drawn so far.
    document.getElementById('grid').getContext('2d').getImageData(0, 0, 1, 1);
  };

  const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
  };

  window.__lumacelTest = {
    frame: () => last,
    seen: () => ({ ...seen }),
    /** The commands called so far: {command, args, at, ms, ok} (ms and ok null until answered). */
    calls: () => calls.slice(),
    openStartedAt: () => openStarted?.at ?? null,
    firstCellsAt: () => firstCells?.at ?? null,
    state() {
      const tab = app.current;
      const view = tab?.view;
      return {
        docs: app.docs.map((d) => ({ id: d.id, path: d.info.path, name: d.info.file_name })),
        current: tab ? tab.id : null,
        sheet: tab ? tab.sheet : null,
        freeze: tab ? tab.freeze : null,
        opening: app.opening,
        gen: app.gen,
        status: view?.status ?? null,
        rows: view ? displayedRows(view) : 0,
        cols: view ? columnCount(view) : 0,
        topV: view?.topV ?? null,
        left: view?.left ?? null,
        active: view?.active ?? null,
        anchor: view?.anchor ?? null,
        viewed: view?.viewed ?? null,
        filters: view ? [...view.filters.values()] : [],
        sort: view?.sort ?? null,
        quick: view?.quick ?? '',
        find: tab ? { hits: tab.find.hits.length, index: tab.find.index } : null,
        copying: app.copying,
        cacheSize: tab ? tab.tiles.size : 0,
        zoom: app.settings.zoom,
        borders: app.settings.borders,
        looks: Boolean(tab?.looks),
        stale: app.changeState.stale,
        paintCount: app.grid.paintCount,
      };
    },
    /** Page coordinates of the middle of cell (r, c) on screen, of its column letter
     * (r = -1) or of its row number (c = -1); `menu` gives the column-menu button. */
    point(r, c, { menu = false } = {}) {
      const view = app.current.view;
      const m = app.grid.metrics();
      const rect = document.getElementById('grid').getBoundingClientRect();
      let x = m.gutterWidth / 2;
      if (c >= 0) {
        const left = m.gutterWidth + view.lefts[c] - view.left;
        const right = m.gutterWidth + view.lefts[c + 1] - view.left;
        x = menu ? right - 10 : (left + right) / 2;
      }
      let y = m.headerHeight / 2;
      if (r >= 0) {
        const frozen = app.current.freeze;
        const top = app.grid.bodyTop();
        const layout = app.grid.rowLayout();
        y = frozen && r === 0
          ? m.headerHeight + layout.height(0) / 2
          : top + layout.span(view.topV, r) + layout.height(r) / 2;
      }
      return { x: rect.left + x, y: rect.top + y };
    },
    /** Milliseconds from the start of the last open to the first paint with body cells. */
    firstRowsMs() {
      if (!openStarted || !firstCells || firstCells.gen < openStarted.gen) return null;
      return firstCells.at - openStarted.at;
    },
    /** Paints `n` frames synchronously; returns median and max of paint and paint+raster. */
    measurePaints(n) {
      app.grid.recorder = null;
      const paint = [];
      const raster = [];
      for (let i = 0; i < n; i += 1) {
        const t0 = performance.now();
        app.grid.paintNow();
        const t1 = performance.now();
        flush();
        const t2 = performance.now();
        paint.push(t1 - t0);
        raster.push(t2 - t0);
      }
      app.grid.recorder = record;
      return {
        paint,
        raster,
        paintMedian: median(paint),
        paintMax: Math.max(...paint),
        rasterMedian: median(raster),
        rasterMax: Math.max(...raster),
      };
    },
    /**
     * Presses `key` on the grid `n` times, one press per animation frame, and times the
     * handler plus the repaint it asks for (paint and raster) for each press.
     */
    async measureKeys(key, n, mods = {}) {
      const canvas = document.getElementById('grid');
      canvas.focus();
      app.grid.recorder = null;
      const work = [];
      for (let i = 0; i < n; i += 1) {
        await new Promise((resolve) => {
          requestAnimationFrame(() => {
            const t0 = performance.now();
            const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
            canvas.dispatchEvent(event);
            app.grid.paintNow();
            flush();
            work.push(performance.now() - t0);
            resolve();
          });
        });
      }
      app.grid.recorder = record;
      return { work, median: median(work), max: Math.max(...work) };
    },
    /** Times Ctrl+arrow jumps: from the request to the repainted grid, alternating dir. */
    async measureEdges(dirs, n) {
      const times = [];
      const rows = [];
      for (let i = 0; i < n; i += 1) {
        const dir = dirs[i % dirs.length];
        const t0 = performance.now();
        await app.edgeJump(dir, false);
        app.grid.paintNow();
        flush();
        times.push(performance.now() - t0);
        rows.push(app.current.view.active.r);
      }
      return { times, rows, median: median(times), max: Math.max(...times) };
    },
    /**
     * Applies a quick filter text as the debounce would and times it until the filtered
     * rows are painted (every drawn cell of the new view present).
     */
    async measureQuick(text) {
      const view = app.current.view;
      view.quick = text;
      const t0 = performance.now();
      await app.applyView();
      const applied = performance.now() - t0;
      const painted = app.grid.paintCount;
      await new Promise((resolve) => {
        const check = () => {
          const f = last;
          const rows = view.viewed?.shown === 0 || f?.cells.some((c) => c.r >= 1);
          if (app.grid.paintCount > painted && rows && f.placeholders.length === 0) resolve();
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      });
      return { applied, painted: performance.now() - t0, shown: view.viewed?.shown ?? null };
    },
    /** Pages down `n` times, one page per animation frame; returns per-frame timings. */
    async measurePaging(n) {
      app.grid.recorder = null;
      const work = [];
      const gaps = [];
      let prev = performance.now();
      for (let i = 0; i < n; i += 1) {
        await new Promise((resolve) => {
          requestAnimationFrame((ts) => {
            gaps.push(ts - prev);
            prev = ts;
            const t0 = performance.now();
            const view = app.current.view;
            app.grid.scrollTo(view.topV + app.grid.visibleRows(), view.left);
            app.grid.paintNow();
            flush();
            work.push(performance.now() - t0);
            resolve();
          });
        });
      }
      app.grid.recorder = record;
      return {
        work,
        gaps: gaps.slice(1),
        workMedian: median(work),
        workMax: Math.max(...work),
        gapMedian: median(gaps.slice(1)),
        gapMax: Math.max(...gaps.slice(1)),
      };
    },
  };
}
