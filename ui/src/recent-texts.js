// The texts of one row of the recent-files list.
import { fileNameOf, formatDateTime } from './format.js';

const sizeFormats = [
  new Intl.NumberFormat('en-US', { minimumFractionDigits: 1, maximumFractionDigits: 1 }),
  new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 }),
];

/** "4.2 MB" below 10,000,000 bytes, "12 MB" from there. */
export function sizeText(bytes) {
  const format = bytes < 10000000 ? sizeFormats[0] : sizeFormats[1];
  return `${format.format(bytes / 1000000)} MB`;
}

/**
 * {name, changed, size, when, missing, path} for a served recent entry. `formatTime`
 * turns milliseconds into the user's date and time (injected for tests).
 */
export function recentRowTexts(entry, formatTime = formatDateTime) {
  const missing = entry.missing === true;
  const changed = entry.changed === true;
  const name = entry.name || fileNameOf(entry.path);
  const size = missing ? 'Not found' : sizeText(Number(entry.size) || 0);
  const when =
    changed && typeof entry.modified_ms === 'number'
      ? `Saved ${formatTime(entry.modified_ms)}`
      : `Opened ${formatTime(entry.opened_ms)}`;
  return { name, changed, size, when, missing, path: String(entry.path ?? '') };
}
