// Page-side records: one DocTab per open file, one SheetView per sheet that was shown.
import { RowHeights } from './row-heights.js';
import { TileCache } from './tile-cache.js';

export function createSheetView() {
  return {
    status: null,
    hiddenRows: [],
    hiddenCols: new Set(),
    widths: [],
    fixedWidth: new Set(),
    userWidths: new Set(),
    autoDone: new Set(),
    lefts: new Float64Array([0]),
    topV: 1,
    left: 0,
    active: { r: 1, c: 0 },
    anchor: { r: 1, c: 0 },
    filters: new Map(),
    sort: null,
    quick: '',
    viewed: null,
    viewGen: 0,
    /** The user's grid-line choice for this sheet (true/false), or null: follow the file. */
    showGrid: null,
    /** Merged ranges {r0, c0, r1, c1} from the status. */
    merges: [],
    /** The file's row heights as received (`row_heights`); see row-heights.js. */
    rowHeights: new RowHeights(),
    rowHeightsBusy: false,
  };
}

export function createFindState() {
  return { hits: [], keys: new Set(), index: -1, last: '', text: '' };
}

/** A new tab for an open result; `localId` is used when the result carries no `tab`. */
export function createDocTab(info, localId) {
  return {
    id: Number.isInteger(info?.tab) ? info.tab : localId,
    info,
    sheet: 0,
    views: new Map(),
    view: null,
    tiles: new TileCache(),
    freeze: true,
    find: createFindState(),
    /** The workbook's cell looks: {raw, prepared, key} once `cell_looks` answered. */
    looks: null,
  };
}
