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
    const done = (ok) => {
      if (calls.length < 2000) calls.push({ command, args, at, ms: performance.now() - at, ok });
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
    /** The commands called so far: {command, args, at, ms, ok}. */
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
        cacheSize: tab ? tab.tiles.size : 0,
        zoom: app.settings.zoom,
        stale: app.changeState.stale,
        paintCount: app.grid.paintCount,
      };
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
