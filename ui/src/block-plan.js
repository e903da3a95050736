// Which blocks a paint needs, and which cached blocks the poll must fetch again.
import { BLOCK_COLS, BLOCK_ROWS } from './block.js';

/**
 * Blocks needed for the screen: every block column from the first to the last visible
 * column, for the block rows of the drawn rows, the first drawn row and row 0; in a view
 * also block column 0 of the drawn rows (it carries the row labels). Returns [br, bc] pairs.
 */
export function neededBlocks({ firstCol, lastCol, rowsFrom, rowsTo, inView }) {
  const blockCols = new Set();
  for (let c = firstCol; c <= lastCol; c += BLOCK_COLS) blockCols.add(Math.floor(c / BLOCK_COLS));
  blockCols.add(Math.floor(lastCol / BLOCK_COLS));
  const blockRows = new Set([0, Math.floor(rowsFrom / BLOCK_ROWS)]);
  for (let r = rowsFrom; r < rowsTo; r += 1) blockRows.add(Math.floor(r / BLOCK_ROWS));
  const out = [];
  const seen = new Set();
  const add = (br, bc) => {
    const key = br * 1024 + bc;
    if (seen.has(key)) return;
    seen.add(key);
    out.push([br, bc]);
  };
  for (const br of blockRows) {
    for (const bc of blockCols) add(br, bc);
    if (inView) add(br, 0);
  }
  return out;
}

/**
 * Whether a cached block counts as on screen for the refresh of incomplete blocks:
 * its rows overlap the drawn rows (block row 0 always does) and its columns overlap the
 * visible columns.
 */
export function blockOnScreen(br, bc, { firstCol, lastCol, rowsFrom, rowsTo }) {
  const r0 = br * BLOCK_ROWS;
  const rowsOverlap = br === 0 || (r0 < rowsTo && r0 + BLOCK_ROWS > rowsFrom);
  const c0 = bc * BLOCK_COLS;
  return rowsOverlap && c0 <= lastCol && c0 + BLOCK_COLS > firstCol;
}

/** Whether a fetched block is settled (needs no refetch while the sheet loads). */
export function blockComplete(pending, status, r0, inView) {
  if (pending) return false;
  if (inView) return true;
  return Boolean(status && (status.done || status.rows >= r0 + BLOCK_ROWS));
}
