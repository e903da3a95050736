// The 150 ms status poll: merges the sheet's status, refreshes blocks that may still
// change and keeps the grid painting while the sheet loads.
import { mergeStatus } from './status-merge.js';

export const POLL_MS = 150;

export function installStatusPoll(app) {
  /**
   * Asks once per document for its cell looks, which the first sheet load reads; until
   * the answer is ready the grid draws cells unformatted and the next poll asks again.
   */
  const fetchLooks = (tab, done) => {
    if (tab.looksBusy) return;
    tab.looksBusy = true;
    const gen = app.gen;
    app
      .invoke('cell_looks', {})
      .then(
        (answer) => {
          // The command answers for the current document: drop it after a switch.
          if (tab.looks || app.gen !== gen) return;
          if (answer?.ready && Array.isArray(answer.looks)) tab.looks = { raw: answer.looks };
          else if (done) tab.looks = { raw: [] };
          if (tab.looks && app.current === tab) app.grid.requestPaint();
        },
        () => {},
      )
      .finally(() => {
        tab.looksBusy = false;
      });
  };

  /**
   * Fetches the row heights the status announces beyond those received, again while more
   * arrived meanwhile; the grid repaints with them.
   */
  const fetchRowHeights = async (tab, view, sheet) => {
    if (view.rowHeightsBusy) return;
    view.rowHeightsBusy = true;
    const gen = app.gen;
    try {
      while ((view.status?.row_heights_total ?? 0) > view.rowHeights.count) {
        const answer = await app.invoke('row_heights', { sheet, from: view.rowHeights.count });
        if (app.gen !== gen || !answer || !Array.isArray(answer.rows)) break;
        if (view.rowHeights.add(answer.rows, answer.points ?? []) === 0) break;
        if (app.current === tab && tab.view === view) {
          app.grid.clampScroll();
          app.grid.requestPaint();
        }
      }
    } catch {
      // The next status that announces more heights asks again.
    } finally {
      view.rowHeightsBusy = false;
    }
  };

  /**
   * Asks the status of the sheet on screen once and merges it. `quiet` leaves the cell bar
   * alone (the caller refreshes it anyway).
   */
  app.pollStatus = async ({ quiet = false } = {}) => {
    const tab = app.current;
    const view = tab?.view;
    if (!view || view.statusBusy) return;
    const sheet = tab.sheet;
    const gen = app.gen;
    view.statusBusy = true;
    let status;
    try {
      status = await app.invoke('status', { sheet, from: view.hiddenRows.length });
    } finally {
      view.statusBusy = false;
    }
    if (app.gen !== gen || !status || typeof status !== 'object') return;
    const before = view.status;
    const activeLoaded = (s) => Boolean(s && (s.done || s.rows > view.active.r));
    const changed = mergeStatus(view, status, app.grid.digitWidth());
    if (app.current !== tab || tab.view !== view) return;
    if (!tab.looks && (status.rows > 0 || status.done)) fetchLooks(tab, status.done);
    view.rowHeights.setDefault(status.default_row_height);
    if ((status.row_heights_total ?? 0) > view.rowHeights.count) fetchRowHeights(tab, view, sheet);
    if (changed) app.grid.recomputeLefts();
    app.updateIndicators();
    app.settleSelection();
    if (!quiet && !activeLoaded(before) && activeLoaded(status)) app.refreshCellBar();
    if (!before?.done && status.done) {
      app.refreshStats();
      // A view built while loading covers only the rows read then; so does a search.
      if (view.viewed?.partial) app.applyView();
      else app.rerunFind();
    }
  };

  let busy = false;
  const round = async () => {
    // A sheet is polled once its load has been asked for (showing it does that first).
    if (busy || !app.current?.view?.loadAsked) return;
    busy = true;
    try {
      const view = app.current.view;
      // "Still loading" is judged before this round's status, so the round that sees the
      // load finish still repaints (the placeholders of unloaded rows must go).
      const loading = !view.status?.done;
      if (loading) await app.pollStatus();
      const fetched = app.grid.refetchIncomplete();
      if (fetched > 0 || loading) app.grid.requestPaint();
    } catch {
      // A failed round changes nothing; the next one tries again.
    } finally {
      busy = false;
    }
  };
  setInterval(round, POLL_MS);
}
