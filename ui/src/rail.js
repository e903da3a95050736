// The rail (a map of the sheet beside the grid) and the horizontal scroll bar's thumb.

/** Rail thumb for the view: {top, height} in rail pixels. */
export function railThumb(railHeight, rows, visible, topV) {
  const scale = railHeight / Math.max(1, rows);
  const height = Math.max(26, visible * scale);
  const top = Math.min(railHeight - height, topV * scale);
  return { top, height };
}

/** Horizontal thumb {left, width}, or null when every column fits. */
export function hbarThumb(barWidth, totalWidth, bodyWidth, left) {
  if (totalWidth <= bodyWidth) return null;
  const width = Math.max(40, (bodyWidth / totalWidth) * barWidth);
  return { left: (left / (totalWidth - bodyWidth)) * (barWidth - width), width };
}

/**
 * Paints the rail: the loaded part, the loading front, find matches and the view thumb.
 * `r` = {width, height, rows, loadedRows, loading, hitRows, topV, visible, colors}.
 */
export function paintRail(g, r) {
  const k = r.colors;
  const scale = r.height / Math.max(1, r.rows);
  g.fillStyle = k.chrome;
  g.fillRect(0, 0, r.width, r.height);
  g.fillStyle = k.railLoaded;
  g.fillRect(0, 0, r.width, Math.min(r.height, r.loadedRows * scale));
  if (r.loading) {
    g.fillStyle = k.marker;
    g.fillRect(0, Math.min(r.height - 3, r.loadedRows * scale), r.width, 3);
  }
  if (r.hitRows.length > 0) {
    g.fillStyle = k.marker;
    for (const row of r.hitRows) g.fillRect(1, Math.floor(row * scale), r.width - 2, 2);
  }
  const thumb = railThumb(r.height, r.rows, r.visible, r.topV);
  g.strokeStyle = k.ink;
  g.lineWidth = 2;
  g.strokeRect(3, thumb.top + 1, r.width - 6, thumb.height - 2);
}
