// Per-file layout memory ("layouts" in local storage): the last sheet shown, the freeze
// setting and the widths the user set, for the 60 most recently saved files.

export const LAYOUT_LIMIT = 60;

/** The stored layout of a path (compared lower-cased), or null. */
export function layoutFor(layouts, path) {
  const entry = layouts?.[String(path).toLowerCase()];
  return entry && typeof entry === 'object' ? entry : null;
}

/**
 * Builds the entry of one file from its DocTab: the current sheet's name, the freeze
 * setting and the user-set widths of every sheet that has any.
 */
export function layoutEntry(tab, now) {
  const sheets = tab.info?.sheets ?? [];
  const nameOf = (index) => sheets.find((s) => s.index === index)?.name;
  const widths = {};
  for (const [index, view] of tab.views) {
    if (view.userWidths.size === 0) continue;
    const name = nameOf(index);
    if (name === undefined) continue;
    const columns = {};
    for (const c of [...view.userWidths].sort((a, b) => a - b)) {
      columns[c] = Math.round(view.widths[c] > 0 ? view.widths[c] : 96);
    }
    widths[name] = columns;
  }
  return { sheet: nameOf(tab.sheet) ?? null, freeze: tab.freeze, widths, at: now };
}

/** Returns the layouts with `entry` stored for `path`, keeping the 60 newest by `at`. */
export function storeLayout(layouts, path, entry) {
  const all = { ...(layouts && typeof layouts === 'object' ? layouts : {}) };
  all[String(path).toLowerCase()] = entry;
  const keys = Object.keys(all);
  if (keys.length <= LAYOUT_LIMIT) return all;
  const newest = keys
    .map((k) => [k, Number(all[k]?.at) || 0])
    .sort((a, b) => b[1] - a[1])
    .slice(0, LAYOUT_LIMIT)
    .map(([k]) => k);
  return Object.fromEntries(newest.map((k) => [k, all[k]]));
}

/** Column widths stored for a sheet name, as [column, width] pairs. */
export function storedWidths(layout, sheetName) {
  const columns = layout?.widths?.[sheetName];
  if (!columns || typeof columns !== 'object') return [];
  const out = [];
  for (const [key, width] of Object.entries(columns)) {
    const c = Number(key);
    if (Number.isInteger(c) && c >= 0 && typeof width === 'number' && width > 0) {
      out.push([c, width]);
    }
  }
  return out;
}
