// Noticing that the open file was saved again, and updating to the saved version.
import { $ } from './dom.js';
import { estimateMs, recordOpenTime, storedOpenTime } from './estimates.js';
import { formatTime } from './format.js';
import { startProgress } from './progress-bar.js';
import { readObject, writeObject } from './storage.js';

export const CHANGE_CHECK_MS = 3000;

export function installChangeDetection(app) {
  const banner = $('changed');
  const text = $('changed-text');
  const progress = $('update-progress');
  const reload = $('changed-reload');
  const keep = $('changed-keep');
  // A password-protected workbook's new version needs its password again:
  // it is never kept, so it is asked for here.
  const password = $('changed-password');
  const badge = $('stale');
  const state = { stale: false, seen: null, dismissed: null, busy: false, updating: false };
  app.changeState = state;

  const setBanner = (visible) => {
    if (banner.hidden === !visible) return;
    banner.hidden = !visible;
    app.grid.resize();
  };
  const showButtons = (visible, { askPassword = false } = {}) => {
    progress.hidden = visible;
    reload.hidden = !visible;
    keep.hidden = !visible;
    password.hidden = !(visible && askPassword);
    password.value = '';
    if (!password.hidden) password.focus();
  };

  app.resetChangeState = () => {
    state.stale = false;
    state.seen = null;
    state.dismissed = null;
    setBanner(false);
    badge.hidden = true;
    showButtons(true);
  };

  const check = async () => {
    const tab = app.current;
    if (!tab || state.busy || document.hidden) return;
    state.busy = true;
    let answer;
    try {
      answer = await app.invoke('file_state');
    } catch {
      return;
    } finally {
      state.busy = false;
    }
    if (app.current !== tab || !answer) return;
    if (answer.state !== 'changed') {
      if (answer.state === 'same' && state.stale) app.resetChangeState();
      state.seen = null;
      return;
    }
    const signature = `${answer.size}:${answer.modified_ms}`;
    if (signature !== state.seen) {
      // A change counts only when two checks in a row see it: the file may still be written.
      state.seen = signature;
      return;
    }
    if (signature !== state.dismissed) {
      app.updateToSaved(answer.modified_ms ?? null);
      return;
    }
    if (!state.updating) {
      state.stale = true;
      badge.hidden = false;
      setBanner(false);
      app.fitHeader();
    }
  };

  let timer = 0;
  const loop = () => {
    check().finally(() => {
      timer = setTimeout(loop, CHANGE_CHECK_MS);
    });
  };
  app.scheduleChangeCheck = (ms) => {
    clearTimeout(timer);
    timer = setTimeout(loop, ms);
  };
  app.scheduleChangeCheck(CHANGE_CHECK_MS);

  app.updateToSaved = async (modifiedMs, typed = null) => {
    const tab = app.current;
    if (!tab || app.opening || state.updating) return;
    state.updating = true;
    app.opening = true;
    const time = typeof modifiedMs === 'number' ? formatTime(modifiedMs) : 'just now';
    const view = tab.view;
    if (view) {
      const source = app.grid.sourceRow(view.active.r);
      app.restorePending = {
        sheet: tab.info.sheets?.find((s) => s.index === tab.sheet)?.name,
        row: Math.max(1, source ?? view.active.r),
        col: view.active.c,
      };
    }
    text.textContent = `The file was saved at ${time}. Updating to the new version`;
    showButtons(false);
    setBanner(true);
    const path = tab.info.path;
    const stat = await app.invoke('stat_path', { path }).catch(() => null);
    const estimate = estimateMs({
      stored: storedOpenTime(readObject('openTimes'), path),
      size: stat?.size,
      viaExcel: Boolean(tab.info.protected),
    });
    const bar = startProgress($('update-bar'), estimate);
    const started = performance.now();
    try {
      let result;
      if (tab.info.protected) {
        result = await app.invoke('open_via_excel', { path, password: typed });
      } else {
        try {
          result = await app.invoke('open_file', { path });
        } catch (error) {
          if (!(error?.problem === 'nasca' && app.excelAvailable)) throw error;
          result = await app.invoke('open_via_excel', { path, password: null });
        }
      }
      writeObject(
        'openTimes',
        recordOpenTime(readObject('openTimes'), path, performance.now() - started),
      );
      bar.complete();
      if (!app.docs.includes(tab)) {
        if (Number.isInteger(result?.tab))
          app.invoke('close_doc', { id: result.tab }).catch(() => {});
        return;
      }
      app.restore = app.restorePending ?? null;
      app.replacing = tab.id;
      app.opening = false;
      app.gen += 1;
      await app.createAndShowDocument(result);
      app.toast(`Updated to the version saved at ${time}`);
    } catch (error) {
      bar.stop();
      const needsPassword = Boolean(tab.info.protected) && error?.problem === 'password';
      showButtons(true, { askPassword: needsPassword });
      if (!needsPassword) {
        text.textContent = `Could not update to the version saved at ${time}. ${app.text(error)}`;
      } else if (typed === null) {
        text.textContent = `The file was saved at ${time}. Type its password to update to the new version.`;
      } else {
        text.textContent = `${app.text(error)}. Type the password of the version saved at ${time}.`;
      }
      state.dismissed = state.seen;
    } finally {
      state.updating = false;
      app.opening = false;
      app.restorePending = null;
    }
  };

  const update = () => {
    const modified = state.seen ? Number(state.seen.split(':')[1]) : NaN;
    const typed = password.hidden ? null : password.value;
    password.value = '';
    app.updateToSaved(Number.isFinite(modified) ? modified : null, typed);
  };
  reload.addEventListener('click', update);
  password.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    update();
  });
  keep.addEventListener('click', () => {
    state.dismissed = state.seen;
    setBanner(false);
  });
}
