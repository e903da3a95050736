// Row heights of a sheet as the grid draws them. Most rows have the sheet's default height;
// the few the file sizes itself are kept sorted with running sums of their difference from
// the default, so the height of one row and of any run of rows are one binary search each,
// on a million rows as on ten.

/** The spreadsheet application's default row (15 pt) is drawn at the grid's row height. */
export const DEFAULT_POINTS = 15;
/** Thinnest row drawn: a row of a point or two still shows as a line. */
export const MIN_ROW_PX = 2;

/**
 * A file's row height in points as grid pixels: scaled like the cell text (the default
 * 15 pt row holding 11 pt text becomes the grid's row holding its 13 px text), so a row
 * the file made twice as high is twice as high here.
 */
export function pointsToPixels(points, rowHeight) {
  return Math.max(MIN_ROW_PX, Math.round((points * rowHeight) / DEFAULT_POINTS));
}

/** Index of the first entry of the sorted `rows` not below `r`. */
function lowerBound(rows, r) {
  let lo = 0;
  let hi = rows.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (rows[mid] < r) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/**
 * Row heights in pixels for one grid row height: `def` for every row but `rows[i]`, which is
 * `px[i]` high. `extra[i]` sums the differences from `def` of the rows before entry i.
 */
export class RowLayout {
  constructor(def, rows = [], px = []) {
    this.def = def;
    this.rows = [];
    this.px = [];
    this.extra = [0];
    for (let i = 0; i < rows.length; i += 1) this.append(rows[i], px[i]);
  }

  /** Adds a row below every row held; false (and nothing added) when it is not below. */
  append(r, px) {
    const n = this.rows.length;
    if (n > 0 && r <= this.rows[n - 1]) return false;
    if (px === this.def) return true;
    this.rows.push(r);
    this.px.push(px);
    this.extra.push(this.extra[n] + px - this.def);
    return true;
  }

  /** True when every row has the default height. */
  get uniform() {
    return this.rows.length === 0;
  }

  height(r) {
    if (this.rows.length === 0) return this.def;
    const i = lowerBound(this.rows, r);
    return i < this.rows.length && this.rows[i] === r ? this.px[i] : this.def;
  }

  /** Height of rows [a, b); negative when b < a, so a row above `a` gets a negative top. */
  span(a, b) {
    if (b < a) return -this.span(b, a);
    if (this.rows.length === 0) return (b - a) * this.def;
    return (b - a) * this.def + this.extra[lowerBound(this.rows, b)] - this.extra[lowerBound(this.rows, a)];
  }

  /**
   * Rows that fit whole into `room` pixels starting at row `from` and going down (step 1)
   * or up (step -1, `from` being the bottom row); at least 1, never past row 0 going up.
   */
  fit(from, room, step = 1) {
    if (this.rows.length === 0) return Math.max(1, Math.floor(room / this.def));
    let used = 0;
    let count = 0;
    for (let r = from; r >= 0; r += step) {
      used += this.height(r);
      if (used > room) break;
      count += 1;
      // A screen never holds more rows than this; stop walking a huge empty room.
      if (count >= 100000) break;
    }
    return Math.max(1, count);
  }

  /** The row whose band holds `dy` pixels below the top of row `from` (dy may be negative). */
  rowAt(from, dy) {
    if (this.rows.length === 0) return from + Math.floor(dy / this.def);
    let r = from;
    if (dy >= 0) {
      let y = 0;
      for (;;) {
        const h = this.height(r);
        if (dy < y + h) return r;
        y += h;
        r += 1;
      }
    }
    let y = 0;
    while (r > 0) {
      r -= 1;
      y -= this.height(r);
      if (dy >= y) return r;
    }
    return 0;
  }
}

/**
 * The heights a sheet's file gives, as received: its default row height and the rows of
 * their own height, in points. Answers a RowLayout for a grid row height, built again only
 * when something arrived or the grid's row height changed.
 */
export class RowHeights {
  constructor() {
    this.defaultPoints = 0;
    this.rows = [];
    this.points = [];
    this.layoutFor = null;
    this.cached = null;
    this.applied = 0; // entries already in the cached layout
  }

  /** How many row entries arrived so far (the `from` of the next request). */
  get count() {
    return this.rows.length;
  }

  setDefault(points) {
    const value = Number.isFinite(points) && points > 0 ? points : 0;
    if (value !== this.defaultPoints) {
      this.defaultPoints = value;
      this.cached = null;
    }
  }

  /** Appends entries in file order; returns how many were taken. */
  add(rows, points) {
    const n = Math.min(rows.length, points.length);
    for (let i = 0; i < n; i += 1) {
      this.rows.push(rows[i]);
      this.points.push(points[i]);
    }
    return n;
  }

  /** Pixel heights for a grid whose default row is `rowHeight` pixels. */
  layout(rowHeight) {
    const def = this.defaultPoints > 0 ? pointsToPixels(this.defaultPoints, rowHeight) : rowHeight;
    let layout = this.cached;
    if (!layout || this.layoutFor !== rowHeight || layout.def !== def) {
      layout = new RowLayout(def);
      this.applied = 0;
    }
    // Entries come in file order, which is row order; one that steps back (a file may
    // repeat or reorder rows) makes the layout sort them all, the last word on a row counting.
    for (let i = this.applied; i < this.rows.length; i += 1) {
      if (!this.valid(i)) continue;
      if (!layout.append(this.rows[i], pointsToPixels(this.points[i], rowHeight))) {
        layout = this.sortedLayout(def, rowHeight);
        break;
      }
    }
    this.applied = this.rows.length;
    this.cached = layout;
    this.layoutFor = rowHeight;
    return layout;
  }

  valid(i) {
    return Number.isInteger(this.rows[i]) && this.rows[i] >= 0 && this.points[i] > 0;
  }

  sortedLayout(def, rowHeight) {
    const byRow = new Map();
    for (let i = 0; i < this.rows.length; i += 1) {
      if (this.valid(i)) byRow.set(this.rows[i], pointsToPixels(this.points[i], rowHeight));
    }
    const keys = [...byRow.keys()].sort((a, b) => a - b);
    return new RowLayout(def, keys, keys.map((r) => byRow.get(r)));
  }
}
