// A stand-in for `lumacel --serve` used while developing the page: it serves ui/dist and
// answers the page's commands with the same transport, reading simple .xlsx files itself
// (no number formats: numbers are shown as plain text). Sheets "load" progressively so the
// page's streaming paths run; LUMACEL_MOCK_OPEN_DELAY_MS slows opens down.
//   node test/mock/server.mjs --serve[=PORT] [FILE]
import { randomBytes } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, basename } from 'node:path';
import { fileURLToPath } from 'node:url';
import { unzip } from '../support/zip.mjs';

const DIST = join(fileURLToPath(new URL('.', import.meta.url)), '..', '..', 'dist');
const ROWS_PER_TICK = 40000;

const args = process.argv.slice(2);
const serveArg = args.find((a) => a.startsWith('--serve'));
const port = serveArg?.includes('=') ? Number(serveArg.split('=')[1]) : 0;
const initialPath = args.find((a) => !a.startsWith('--')) ?? null;
const token = randomBytes(16).toString('hex');

const docs = new Map();
let current = null;
let nextId = 0;
const recent = [];

const decodeXml = (s) =>
  s.replace(/&(lt|gt|amp|quot|apos|#\d+|#x[0-9a-fA-F]+);/g, (m, e) => {
    if (e === 'lt') return '<';
    if (e === 'gt') return '>';
    if (e === 'amp') return '&';
    if (e === 'quot') return '"';
    if (e === 'apos') return "'";
    return String.fromCodePoint(e[1] === 'x' ? parseInt(e.slice(2), 16) : Number(e.slice(1)));
  });

const attrs = (text) => {
  const out = {};
  for (const m of text.matchAll(/([\w:]+)="([^"]*)"/g)) out[m[1]] = m[2];
  return out;
};

const columnIndex = (letters) => {
  let n = 0;
  for (const ch of letters) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
};

function stat(path) {
  try {
    const s = statSync(path);
    return { size: s.size, modified_ms: Math.floor(s.mtimeMs) };
  } catch {
    return null;
  }
}

function resolvePart(base, target) {
  if (target.startsWith('/')) return target.slice(1);
  const parts = base.split('/');
  parts.pop();
  for (const piece of target.split('/')) {
    if (piece === '..') parts.pop();
    else if (piece !== '.') parts.push(piece);
  }
  return parts.join('/');
}

function openWorkbook(path) {
  const info = stat(path);
  if (!info)
    return { fail: { problem: 'missing', detail: 'No such file or directory (os error 2)' } };
  const bytes = readFileSync(path);
  if (bytes.length < 4 || bytes.readUInt32LE(0) !== 0x04034b50) {
    const head = Array.from(bytes.subarray(0, 8))
      .map((b) => b.toString(16).padStart(2, '0'))
      .join(' ');
    return { fail: { problem: 'unrecognised', detail: `File starts with: ${head}` } };
  }
  try {
    const parts = unzip(bytes);
    const workbook = parts.get('xl/workbook.xml')?.toString('utf8');
    const rels = parts.get('xl/_rels/workbook.xml.rels')?.toString('utf8') ?? '';
    if (!workbook) throw new Error('zip: missing xl/workbook.xml');
    const targets = new Map();
    let stringsPart = null;
    for (const m of rels.matchAll(/<Relationship\b([^>]*)\/?>/g)) {
      const a = attrs(m[1]);
      targets.set(a.Id, resolvePart('xl/workbook.xml', a.Target));
      if (a.Type?.endsWith('/sharedStrings'))
        stringsPart = resolvePart('xl/workbook.xml', a.Target);
    }
    const sheets = [];
    let index = 0;
    for (const m of workbook.matchAll(/<sheet\b([^>]*)\/?>/g)) {
      const a = attrs(m[1]);
      if (a.state !== 'veryHidden') {
        sheets.push({
          index,
          name: decodeXml(a.name ?? ''),
          hidden: a.state === 'hidden',
          part: targets.get(a['r:id']),
        });
      }
      index += 1;
    }
    if (sheets.length === 0)
      return { fail: { problem: 'corrupt', detail: 'workbook has no visible sheets' } };
    const strings = [];
    const sst = stringsPart ? parts.get(stringsPart)?.toString('utf8') : null;
    if (sst) {
      for (const si of sst.matchAll(/<si>([\s\S]*?)<\/si>/g)) {
        let text = '';
        for (const t of si[1].matchAll(/<t(?:\s[^>]*)?>([\s\S]*?)<\/t>/g)) text += decodeXml(t[1]);
        strings.push(text);
      }
    }
    const id = ++nextId;
    const doc = { id, path, ...info, parts, strings, sheets, loads: new Map() };
    docs.set(id, doc);
    current = doc;
    const at = recent.findIndex((r) => r.path === path);
    if (at >= 0) recent.splice(at, 1);
    recent.unshift({ path, name: basename(path), size: info.size, opened_ms: Date.now() });
    recent.splice(12);
    const active = sheets.find((s) => !s.hidden) ?? sheets[0];
    return {
      ok: {
        path,
        file_name: basename(path),
        size: info.size,
        modified_ms: info.modified_ms,
        sheets: sheets.map(({ index: i, name, hidden }) => ({ index: i, name, hidden })),
        active: active.index,
        basic_formats: false,
        protected: false,
        tab: id,
      },
    };
  } catch (error) {
    return { fail: { problem: 'corrupt', detail: `zip: ${error.message}` } };
  }
}

/** Starts scanning a sheet's rows in ticks, so its status shows a load in progress. */
function startLoad(doc, sheetIndex) {
  const sheet = doc.sheets.find((s) => s.index === sheetIndex);
  const xml = doc.parts.get(sheet.part)?.toString('utf8') ?? '';
  const dim = /<dimension ref="[A-Z]+\d+:([A-Z]+)(\d+)"/.exec(xml);
  const load = {
    xml,
    rows: [],
    starts: [],
    cols: dim ? columnIndex(dim[1]) + 1 : 0,
    declared: dim ? Number(dim[2]) : 0,
    done: false,
    cancelled: false,
    widths: [],
    hiddenRows: [],
    hiddenCols: [],
    cells: 0,
  };
  for (const m of xml.matchAll(/<col\b([^>]*)\/?>/g)) {
    const a = attrs(m[1]);
    if (a.width) load.widths.push([Number(a.min) - 1, Number(a.max) - 1, Number(a.width)]);
    if (a.hidden === '1' || a.hidden === 'true') {
      for (let c = Number(a.min) - 1; c < Number(a.max); c += 1) load.hiddenCols.push(c);
    }
  }
  const rowPattern = /<row\b([^>]*?)(?:\/>|>([\s\S]*?)<\/row>)/g;
  rowPattern.lastIndex = Math.max(0, xml.indexOf('<sheetData'));
  const tick = () => {
    if (load.cancelled) {
      load.done = true;
      return;
    }
    for (let n = 0; n < ROWS_PER_TICK; n += 1) {
      const m = rowPattern.exec(xml);
      if (!m) {
        load.done = true;
        return;
      }
      const a = attrs(m[1]);
      const r = Number(a.r) - 1;
      load.rows[r] = m[2] ?? '';
      if (a.hidden === '1') load.hiddenRows.push(r);
      load.count = r + 1;
    }
    setTimeout(tick, 25);
  };
  load.count = 0;
  setTimeout(tick, 5);
  return load;
}

function cellsOfRow(doc, xml) {
  const out = new Map();
  if (!xml) return out;
  for (const m of xml.matchAll(/<c\b([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)) {
    const a = attrs(m[1]);
    const col = columnIndex(/^[A-Z]+/.exec(a.r ?? 'A')[0]);
    const inner = m[2] ?? '';
    const v = /<v>([\s\S]*?)<\/v>/.exec(inner)?.[1];
    const t = a.t ?? 'n';
    let cell = null;
    if (t === 's') cell = [2, doc.strings[Number(v)] ?? '#STRING?'];
    else if (t === 'inlineStr')
      cell = [2, decodeXml(/<t[^>]*>([\s\S]*?)<\/t>/.exec(inner)?.[1] ?? '')];
    else if (t === 'str') cell = [2, decodeXml(v ?? '')];
    else if (t === 'b') cell = [3, v === '1' ? 'TRUE' : 'FALSE'];
    else if (t === 'e') cell = [4, decodeXml(v ?? '')];
    else if (v === undefined) cell = inner.includes('<f') ? [5, ''] : null;
    else {
      const num = Number(v);
      cell = [1, Number.isInteger(num) ? String(num) : String(Number(num.toPrecision(10)))];
    }
    if (cell) out.set(col, cell);
  }
  return out;
}

function readWindow(doc, sheet, r0, r1, c0, c1) {
  const load = doc.loads.get(sheet);
  const chunks = [];
  for (let r = r0; r < r1; r += 1) {
    const cells = load && r < load.count ? cellsOfRow(doc, load.rows[r]) : new Map();
    for (let c = c0; c < c1; c += 1) {
      const [kind, text] = cells.get(c) ?? [0, ''];
      const bytes = Buffer.from(text, 'utf8');
      const head = Buffer.alloc(5);
      head[0] = kind;
      head.writeUInt32LE(bytes.length, 1);
      chunks.push(head, bytes);
    }
  }
  return Buffer.concat(chunks);
}

function status(doc, sheet, from) {
  const load = doc.loads.get(sheet);
  if (!load) {
    return {
      rows: 0,
      cols: 0,
      estimated_rows: 0,
      done: false,
      cancelled: false,
      truncated: false,
      error: null,
      cells: 0,
      not_cached: 0,
      hidden_rows: [],
      hidden_rows_total: 0,
      hidden_cols: [],
      col_widths: [],
      from_cache: false,
      gridlines: true,
      default_row_height: 0,
      row_heights_total: 0,
      merges: [],
    };
  }
  const rows = load.count;
  return {
    rows,
    cols: Math.max(load.cols, 1),
    estimated_rows: load.done ? rows : Math.max(load.declared, rows),
    done: load.done,
    cancelled: load.cancelled,
    truncated: false,
    error: null,
    cells: rows * load.cols,
    not_cached: 0,
    hidden_rows: load.hiddenRows.slice(from),
    hidden_rows_total: load.hiddenRows.length,
    hidden_cols: load.hiddenCols,
    col_widths: load.widths,
    from_cache: false,
    gridlines: true,
    default_row_height: 0,
    row_heights_total: 0,
    merges: [],
  };
}

const commands = {
  initial_path: () => initialPath,
  excel_available: () => false,
  excel_stage: () => 'idle',
  excel_cancel: () => null,
  set_show_hidden: () => null,
  window_visible: () => true,
  // Like the program in serve mode: a browser has no file dialog of ours.
  pick_file: () => {
    throw "There is no file dialog in the browser: give the workbook's path on the command line, or open it from the recent files";
  },
  // The program's strict address check; a valid address opens nothing here.
  send_mail: ({ to }) => {
    if (typeof to !== 'string' || !/^[A-Za-z0-9._+\-]*@[A-Za-z0-9._+\-]*$/.test(to)) {
      throw 'That is not an email address';
    }
    return null;
  },
  open_default: () => {
    throw 'No application is registered to open this file';
  },
  recent_list: () =>
    recent.map((r) => {
      const s = stat(r.path);
      return {
        ...r,
        size: s ? s.size : r.size,
        modified_ms: s ? s.modified_ms : null,
        missing: !s,
        changed: Boolean(s && s.modified_ms > r.opened_ms),
      };
    }),
  stat_path: ({ path }) => stat(path),
  open_file: ({ path }) => {
    const result = openWorkbook(path);
    if (result.fail) throw { record: result.fail };
    return result.ok;
  },
  // The program reads password-protected workbooks itself; this stand-in cannot decrypt,
  // so it opens what open_file opens and fails alike for the rest.
  open_via_excel: ({ path }) => commands.open_file({ path }),
  switch_doc: ({ id }) => {
    if (!docs.has(id)) throw 'That file is closed';
    current = docs.get(id);
    return null;
  },
  close_doc: ({ id }) => {
    const doc = docs.get(id);
    if (doc) {
      for (const load of doc.loads.values()) load.cancelled = true;
      docs.delete(id);
      if (current === doc) current = null;
    }
    return null;
  },
  load_sheet: ({ sheet }, doc) => {
    if (!doc.sheets.some((s) => s.index === sheet)) throw 'parse: no such sheet';
    if (!doc.loads.has(sheet)) doc.loads.set(sheet, startLoad(doc, sheet));
    return null;
  },
  cancel_load: ({ sheet }, doc) => {
    const load = doc.loads.get(sheet);
    if (load) load.cancelled = true;
    return null;
  },
  status: ({ sheet, from }, doc) => status(doc, sheet, from ?? 0),
  read_window: ({ sheet, r0, r1, c0, c1 }, doc) => readWindow(doc, sheet, r0, r1, c0, c1),
  // The stand-in reads no styles: every cell format looks plain.
  cell_looks: () => ({ ready: true, looks: [{}] }),
  // ...nor row heights: every row has the grid's own height.
  row_heights: () => ({ rows: [], points: [] }),
  file_state: (_, doc) => {
    const s = stat(doc.path);
    if (!s) return { state: 'unavailable', modified_ms: null, size: null };
    const changed = s.size !== doc.size || s.modified_ms !== doc.modified_ms;
    return { state: changed ? 'changed' : 'same', ...s };
  },
};

// ---- queries: views, find, statistics, edges, copy ----
const NO_ROW = 4294967295;
let copiedText = null;

const cellOf = (doc, load, r, c) =>
  load && r < load.count ? (cellsOfRow(doc, load.rows[r]).get(c) ?? null) : null;

/** The view rows of a sheet, or null without a view. */
const viewRows = (doc, sheet) => doc.views?.get(sheet) ?? null;

/** Source row at a displayed position (identity without a view); null beyond the view. */
const sourceAt = (rows, p) => (rows ? (p < rows.length ? rows[p] : null) : p);

const availableRows = (doc, sheet) => viewRows(doc, sheet)?.length ?? doc.loads.get(sheet)?.count ?? 0;

function compileMatch(text) {
  const chars = Array.from(String(text ?? '').trim().toLowerCase());
  let literal = '';
  let source = '';
  let wild = false;
  for (let i = 0; i < chars.length; i += 1) {
    const ch = chars[i];
    const lit = (x) => {
      literal += x;
      source += x.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
    };
    if (ch === '~' && i + 1 < chars.length) lit(chars[++i]);
    else if (ch === '*') {
      wild = true;
      source += '.*';
    } else if (ch === '?') {
      wild = true;
      source += '.';
    } else lit(ch);
  }
  if (!wild) return (t) => t.toLowerCase().includes(literal);
  const re = new RegExp(`^${source}$`, 'su');
  return (t) => re.test(t.toLowerCase());
}

function filterAccepts(filter, text) {
  if (filter.contains !== undefined && filter.contains !== null) {
    if (!compileMatch(filter.contains)(text)) return false;
  }
  if (Array.isArray(filter.values) && !filter.values.includes(text)) return false;
  if (Array.isArray(filter.exclude) && filter.exclude.includes(text)) return false;
  return true;
}

/** Data rows accepted by the filters and the quick text; calls visit(r, cells). */
function scanRows(doc, load, filters, quick, visit) {
  const q = String(quick ?? '').trim().toLowerCase();
  let of = 0;
  for (let r = 1; r < load.count; r += 1) {
    const cells = cellsOfRow(doc, load.rows[r]);
    of += 1;
    if (q && ![...cells.values()].some(([kind, t]) => kind !== 5 && t.toLowerCase().includes(q)))
      continue;
    if (!filters.every((f) => filterAccepts(f, cells.get(f.col)?.[1] ?? ''))) continue;
    if (visit(r, cells) === false) break;
  }
  return of;
}

function sortKey(cell) {
  if (!cell || cell[0] === 5 || cell[0] === 0) return [9, 0];
  if (cell[0] === 1) return [0, Number(cell[1])];
  if (cell[0] === 2) return [1, cell[1].toLowerCase()];
  if (cell[0] === 3) return [2, cell[1] === 'TRUE' ? 1 : 0];
  return [3, cell[1]];
}

function setView({ sheet, spec }, doc) {
  const load = doc.loads.get(sheet);
  if (!load) return { shown: 0, of: 0, partial: false, cancelled: false };
  const rows = [];
  const keys = new Map();
  const sort = spec.sort ?? null;
  const of = scanRows(doc, load, spec.filters ?? [], spec.quick, (r, cells) => {
    rows.push(r);
    if (sort) keys.set(r, sortKey(cells.get(sort.col)));
  });
  if (sort) {
    const dir = sort.descending ? -1 : 1;
    rows.sort((a, b) => {
      const [ca, va] = keys.get(a);
      const [cb, vb] = keys.get(b);
      if (ca === 9 || cb === 9) return ca === cb ? 0 : ca === 9 ? 1 : -1;
      if (ca !== cb) return (ca - cb) * dir;
      if (va === vb) return 0;
      return (va < vb ? -1 : 1) * dir;
    });
  }
  doc.views ??= new Map();
  doc.views.set(sheet, [0, ...rows]);
  return { shown: rows.length, of, partial: !load.done, cancelled: false };
}

function readView(doc, { sheet, r0, r1, c0, c1 }) {
  const rows = viewRows(doc, sheet);
  const labels = Buffer.alloc((r1 - r0) * 4);
  const chunks = [labels];
  for (let p = r0; p < r1; p += 1) {
    const src = sourceAt(rows, p);
    labels.writeUInt32LE(src === null ? NO_ROW : src, (p - r0) * 4);
    chunks.push(src === null ? readWindow(doc, -1, 0, 1, c0, c1) : readWindow(doc, sheet, src, src + 1, c0, c1));
  }
  return Buffer.concat(chunks);
}

function columnValues({ sheet, col, query }, doc) {
  const load = doc.loads.get(sheet);
  if (!load) return { values: [], capped: false, partial: false };
  const counts = new Map();
  const matching = query.matching ? compileMatch(query.matching) : null;
  let capped = false;
  scanRows(doc, load, query.others ?? [], query.quick, (r, cells) => {
    const text = cells.get(col)?.[1] ?? '';
    if (matching && !matching(text)) return true;
    counts.set(text, (counts.get(text) ?? 0) + 1);
    capped = counts.size > 200000;
    return !capped;
  });
  if (capped) return { values: [], capped: true, partial: !load.done };
  const values = [...counts].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return { values, capped: false, partial: !load.done };
}

const selOf = (sel) => (Array.isArray(sel) ? { r0: sel[0], r1: sel[1], c0: sel[2], c1: sel[3] } : sel);

function stats({ sheet, sel }, doc) {
  const { r0, r1, c0, c1 } = selOf(sel);
  const load = doc.loads.get(sheet);
  const out = { count: 0, numbers: 0, sum: 0, average: null, min: null, max: null, partial: false, cancelled: false };
  if (!load) return out;
  const rows = viewRows(doc, sheet);
  const last = Math.min(availableRows(doc, sheet) - 1, r1);
  for (let p = r0; p <= last; p += 1) {
    const cells = cellsOfRow(doc, load.rows[sourceAt(rows, p)]);
    for (const [c, [kind, text]] of cells) {
      if (c < c0 || c > c1) continue;
      out.count += 1;
      if (kind === 1) {
        const v = Number(text);
        out.numbers += 1;
        out.sum += v;
        out.min = out.min === null ? v : Math.min(out.min, v);
        out.max = out.max === null ? v : Math.max(out.max, v);
      }
    }
  }
  if (out.numbers > 0) out.average = out.sum / out.numbers;
  out.partial = rows ? false : !load.done && r1 >= load.count;
  return out;
}

function edge({ sheet, r, c, dir }, doc) {
  const load = doc.loads.get(sheet);
  if (!load) return [r, c];
  const rows = viewRows(doc, sheet);
  const count = availableRows(doc, sheet);
  const cols = Math.max(load.cols, 1);
  const filled = (p, col) => {
    const src = sourceAt(rows, p);
    return src !== null && cellOf(doc, load, src, col) !== null;
  };
  if (dir === 'up' || dir === 'down') {
    const step = dir === 'up' ? -1 : 1;
    if (r >= count) return [Math.max(0, Math.min(count - 1, r)), c];
    const next = r + step;
    if (next < 0 || next >= count) return [r, c];
    if (filled(r, c) && filled(next, c)) {
      let p = next;
      while (p + step >= 0 && p + step < count && filled(p + step, c)) p += step;
      return [p, c];
    }
    let p = next;
    while (!filled(p, c)) {
      if (p + step < 0 || p + step >= count) return [p, c];
      p += step;
    }
    return [p, c];
  }
  const step = dir === 'left' ? -1 : 1;
  if (c >= cols) return [r, cols - 1];
  const next = c + step;
  if (next < 0 || next >= cols) return [r, c];
  const at = (col) => filled(r, col);
  if (at(c) && at(next)) {
    let q = next;
    while (q + step >= 0 && q + step < cols && at(q + step)) q += step;
    return [r, q];
  }
  let q = next;
  while (!at(q)) {
    if (q + step < 0 || q + step >= cols) return [r, q];
    q += step;
  }
  return [r, q];
}

function find({ sheet, query }, doc) {
  const load = doc.loads.get(sheet);
  const q = String(query).trim().toLowerCase();
  if (!load || !q) return { hits: [], capped: false, partial: false, cancelled: false };
  let hits = [];
  for (let r = 0; r < load.count; r += 1) {
    for (const [c, [kind, text]] of cellsOfRow(doc, load.rows[r])) {
      if (kind !== 5 && text.toLowerCase().includes(q)) hits.push([r, c]);
    }
  }
  hits.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const capped = hits.length >= 10000;
  hits = hits.slice(0, 10000);
  const rows = viewRows(doc, sheet);
  if (rows) {
    const at = new Map(rows.map((src, p) => [src, p]));
    hits = hits.filter(([r]) => at.has(r)).map(([r, c]) => [at.get(r), c]);
    hits.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  }
  return { hits, capped, partial: !load.done, cancelled: false };
}

const quoteField = (t) => (/["\t\r\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t);

async function copy({ sheet, sel, raw, headers }, doc) {
  const { r0, r1, c0, c1 } = selOf(sel);
  doc.copy = { done: 0, total: 0, cancel: false };
  const load = doc.loads.get(sheet);
  if (!load) throw 'That sheet is not loaded';
  const rows = viewRows(doc, sheet);
  while (!load.done && r1 >= load.count && !rows) {
    if (doc.copy.cancel) throw 'Copy cancelled';
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const last = Math.min(availableRows(doc, sheet) - 1, r1);
  const lastCol = Math.min(Math.max(load.cols, 1) - 1, c1);
  doc.copy.total = Math.max(1, last - r0 + 1);
  let text = '';
  let cells = 0;
  const line = (src) => {
    const fields = [];
    const row = cellsOfRow(doc, load.rows[src]);
    for (let c = c0; c <= Math.max(c0, lastCol); c += 1) {
      cells += 1;
      const cell = row.get(c);
      fields.push(cell ? quoteField(raw && cell[0] === 1 ? String(Number(cell[1])) : cell[1]) : '');
    }
    text += `${fields.join('\t')}\r\n`;
  };
  if (headers && r0 !== 0) line(0);
  for (let p = r0; p <= Math.max(r0, last); p += 1) {
    if ((p - r0) % 1024 === 0) {
      doc.copy.done = p - r0;
      if (doc.copy.cancel) throw 'Copy cancelled';
      await new Promise((resolve) => setImmediate(resolve));
    }
    line(sourceAt(rows, p));
  }
  doc.copy.done = doc.copy.total;
  copiedText = text;
  return { cells };
}

function longestTexts({ sheet, col }, doc) {
  const load = doc.loads.get(sheet);
  if (!load) return [];
  const seen = new Map();
  for (let r = 1; r < load.count; r += 1) {
    const t = cellsOfRow(doc, load.rows[r]).get(col)?.[1];
    if (t !== undefined && !seen.has(t)) seen.set(t, [...t].reduce((n, ch) => n + (ch < '\u0080' ? 1 : 2), 0));
  }
  return [...seen].sort((a, b) => b[1] - a[1]).slice(0, 8).map((e) => e[0]);
}

Object.assign(commands, {
  set_view: setView,
  clear_view: ({ sheet }, doc) => {
    doc.views?.delete(sheet);
    return null;
  },
  read_view: (a, doc) => readView(doc, a),
  view_position: ({ sheet, row }, doc) => {
    const rows = viewRows(doc, sheet);
    if (!rows) return row;
    const p = rows.indexOf(row);
    return p < 0 ? null : p;
  },
  column_values: columnValues,
  find,
  stats,
  edge,
  copy,
  copy_progress: (_, doc) => ({ done: doc.copy?.done ?? 0, total: doc.copy?.total ?? 0 }),
  cancel_copy: (_, doc) => {
    doc.copy ??= { done: 0, total: 0, cancel: false };
    doc.copy.cancel = true;
    return null;
  },
  copied_text: () => copiedText,
  longest_texts: longestTexts,
  cell_info: ({ sheet, r, c }, doc) => {
    const load = doc.loads.get(sheet);
    if (!load) return null;
    const rows = viewRows(doc, sheet);
    const src = sourceAt(rows, r);
    if (src === null) return null;
    const [kind, text] = cellOf(doc, load, src, c) ?? [0, ''];
    return { display: text, raw: kind === 1 ? Number(text) : null, format: null, kind };
  },
});

const documentCommands = new Set([
  'set_view',
  'clear_view',
  'read_view',
  'view_position',
  'column_values',
  'find',
  'stats',
  'edge',
  'copy',
  'copy_progress',
  'cancel_copy',
  'longest_texts',
  'load_sheet',
  'cancel_load',
  'status',
  'read_window',
  'cell_looks',
  'row_heights',
  'file_state',
  'cell_info',
]);

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ico': 'image/x-icon',
  '.png': 'image/png',
};

/** Runs one command and writes its answer the way the transport describes. */
function answer(name, body, res) {
  const command = commands[name];
  if (!command) {
    res.writeHead(404).end();
    return;
  }
  const reply = (status, type, data) => res.writeHead(status, { 'Content-Type': type }).end(data);
  const fail = (error) => {
    const value = error?.record ?? (typeof error === 'string' ? error : String(error));
    reply(422, 'application/json', JSON.stringify(value));
  };
  try {
    const argsObject = body ? JSON.parse(body) : {};
    if (documentCommands.has(name) && !current) throw 'No file is open';
    Promise.resolve(command(argsObject, current)).then((value) => {
      if (Buffer.isBuffer(value)) reply(200, 'application/octet-stream', value);
      else reply(200, 'application/json', JSON.stringify(value ?? null));
    }, fail);
  } catch (error) {
    fail(error);
  }
}

const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  if (url.pathname.startsWith('/ipc/')) {
    const name = url.pathname.slice(5);
    if (req.method !== 'POST' || req.headers['x-lumacel-token'] !== token) {
      res.writeHead(403).end();
      return;
    }
    let body = '';
    req.on('data', (d) => {
      body += d;
    });
    req.on('end', () => {
      const delay = name === 'open_file' ? Number(process.env.LUMACEL_MOCK_OPEN_DELAY_MS ?? 0) : 0;
      setTimeout(() => answer(name, body, res), delay);
    });
    return;
  }
  const file = url.pathname === '/' ? '/index.html' : url.pathname;
  if (file.includes('..')) {
    res.writeHead(404).end();
    return;
  }
  try {
    const data = readFileSync(join(DIST, file));
    res
      .writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' })
      .end(data);
  } catch {
    res.writeHead(404).end();
  }
});

server.listen(port, '127.0.0.1', () => {
  const actual = server.address().port;
  console.log(`Lumacel Reader is serving on http://127.0.0.1:${actual}/?token=${token}`);
});
