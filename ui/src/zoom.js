// Page zoom: 50% to 300% in steps of 10%, remembered as "zoom".
import { readText, writeText } from './storage.js';
import { setZoom } from './shell.js';

export const ZOOM_MIN = 0.5;
export const ZOOM_MAX = 3;

/** Clamps and rounds a zoom factor to two decimals. */
export function clampZoom(factor) {
  const value = Number.isFinite(factor) ? factor : 1;
  return Math.round(Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, value)) * 100) / 100;
}

export function installZoom(app) {
  app.settings.zoom = 1;

  app.setZoom = (factor, { quiet = false } = {}) => {
    const zoom = clampZoom(factor);
    app.settings.zoom = zoom;
    writeText('zoom', String(zoom));
    setZoom(zoom);
    if (!quiet) app.toast(`Zoom ${Math.round(zoom * 100)}%`);
    app.fitHeader();
    app.grid.resize();
  };
  app.zoomBy = (step) => app.setZoom(app.settings.zoom + step);

  app.applyStoredZoom = () => {
    const stored = clampZoom(Number(readText('zoom') ?? 1));
    if (stored !== 1) {
      app.settings.zoom = stored;
      setZoom(stored);
    }
  };

  // Ctrl + wheel anywhere zooms; the page's own zoom gesture is suppressed.
  window.addEventListener(
    'wheel',
    (e) => {
      if (!e.ctrlKey) return;
      e.preventDefault();
      if (e.deltaY !== 0) app.zoomBy(e.deltaY < 0 ? 0.1 : -0.1);
    },
    { passive: false },
  );
}
