// How long an open is expected to take, the shape of the progress bars that show it, and
// the remembered durations of past opens ("openTimes").

export const OPEN_TIMES_LIMIT = 80;
const MB = 1000000;

/**
 * Expected duration in milliseconds: the stored duration of this path when there is one,
 * else 5000 + 150 per MB through Excel or 300 + 20 per MB directly (20 MB when the size
 * is unknown).
 */
export function estimateMs({ stored, size, viaExcel }) {
  if (typeof stored === 'number' && stored > 0) return stored;
  const mb = typeof size === 'number' && size >= 0 ? size / MB : 20;
  return viaExcel ? 5000 + 150 * mb : 300 + 20 * mb;
}

/**
 * Width of a progress bar in percent after `elapsed` ms of an `estimate`: linear up to 90%,
 * then creeping towards 98% without reaching it.
 */
export function progressPercent(elapsed, estimate) {
  const f = Math.max(0, elapsed) / Math.max(1, estimate);
  if (f < 0.9) return f * 100;
  return 90 + 8 * (1 - Math.exp(-2 * (f - 0.9)));
}

/** The stored duration for a path (keys are lower-cased paths), or undefined. */
export function storedOpenTime(times, path) {
  const value = times?.[String(path).toLowerCase()];
  return typeof value === 'number' ? value : undefined;
}

/**
 * Returns a new "openTimes" object with `ms` recorded for the path as the newest entry,
 * keeping at most 80 entries (the oldest are dropped).
 */
export function recordOpenTime(times, path, ms) {
  const key = String(path).toLowerCase();
  const entries = Object.entries(times && typeof times === 'object' ? times : {}).filter(
    ([k]) => k !== key,
  );
  entries.push([key, Math.round(ms)]);
  return Object.fromEntries(entries.slice(Math.max(0, entries.length - OPEN_TIMES_LIMIT)));
}
