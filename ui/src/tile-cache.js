// The block cache of one open document: insertion-ordered, bounded, oldest stored first out.

export const CACHE_LIMIT = 400;

/** Cache key of a block: sheet index, view generation, block row and block column. */
export function blockKey(sheet, viewGen, br, bc) {
  return `${sheet}:${viewGen}:${br}:${bc}`;
}

export class TileCache {
  constructor(limit = CACHE_LIMIT) {
    this.limit = limit;
    this.map = new Map();
  }

  get size() {
    return this.map.size;
  }

  get(key) {
    return this.map.get(key);
  }

  /** Stores a block as the newest entry, then drops the oldest beyond the limit. */
  put(key, tile) {
    this.map.delete(key);
    this.map.set(key, tile);
    while (this.map.size > this.limit) {
      this.map.delete(this.map.keys().next().value);
    }
  }

  entries() {
    return this.map.entries();
  }

  clear() {
    this.map.clear();
  }
}
