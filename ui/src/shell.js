// The page's only access to its window. In the native window, messages go to the host's
// "lumacelShell" handler and drag-and-drop arrives through window.lumacelShellEvent. In a
// browser (serve mode) there is no window: showing and colouring do nothing, zoom is the
// page's own CSS zoom, and drops come from the browser without paths.

const handler = globalThis.window?.webkit?.messageHandlers?.lumacelShell;

/** True inside the program's own window, false in a browser. */
export const nativeWindow = Boolean(handler);

function post(message) {
  try {
    handler?.postMessage(message);
  } catch {
    // The window may be closing; nothing useful can be done here.
  }
}

export function showWindow() {
  post({ op: 'show' });
}

export function setBackground(color) {
  post({ op: 'background', color });
}

/** Applies a zoom factor to the whole page. */
export function setZoom(factor) {
  if (nativeWindow) post({ op: 'zoom', factor });
  else document.documentElement.style.zoom = factor === 1 ? '' : String(factor);
}

/** The zoom the page applies itself (CSS zoom); 1 in the window, whose zoom scales pixels. */
export function cssZoom() {
  if (nativeWindow) return 1;
  const value = Number(document.documentElement.style.zoom);
  return value > 0 ? value : 1;
}

/**
 * Subscribes to drag-and-drop. In the window `callback` receives the host's events
 * {type, paths, x, y}; in a browser it receives {type, paths: [], names} from the browser's
 * own drag-and-drop, which never reveals where a file is.
 */
export function onFileDrag(callback) {
  if (nativeWindow) {
    window.lumacelShellEvent = (event) => callback(event ?? {});
    return;
  }
  let depth = 0;
  const hasFiles = (e) => Array.from(e.dataTransfer?.types ?? []).includes('Files');
  window.addEventListener('dragenter', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    depth += 1;
    if (depth === 1) callback({ type: 'enter', paths: [] });
  });
  window.addEventListener('dragover', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('dragleave', (e) => {
    if (!hasFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) callback({ type: 'leave', paths: [] });
  });
  window.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    depth = 0;
    const names = Array.from(e.dataTransfer?.files ?? []).map((f) => f.name);
    callback({ type: 'drop', paths: [], names });
  });
}
