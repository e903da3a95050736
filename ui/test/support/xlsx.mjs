// Writes small and large .xlsx fixtures. A sheet is {name, rows} where rows is an array of
// arrays or {count, row(i)} for generated sheets; a cell is a number, a string, a boolean,
// {error: '#DIV/0!'} or null, or {value, style} for any of those with a cell format
// index. `cols` sets file widths: [{min, max, width, style?}] (1-based, style formats the
// whole columns); `rowStyles` formats whole rows ({0-based row: style}); `heights` gives rows their
// own height ({0-based row: points}) and `defaultRowHeight` the sheet's default; `gridlines: false`
// saves the sheet without gridlines; `merges: ['A1:C1']` merges ranges. The workbook option `styles` replaces the style part.
import { writeFileSync } from 'node:fs';
import { zipArchive } from './zip.mjs';

function escapeXml(text) {
  return text.replace(
    /[<>&"]/g,
    (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;' })[c],
  );
}

export function columnName(index) {
  let n = index + 1;
  let out = '';
  while (n > 0) {
    out = String.fromCharCode(65 + ((n - 1) % 26)) + out;
    n = Math.floor((n - 1) / 26);
  }
  return out;
}

function cellXml(value, ref, strings) {
  if (value === null || value === undefined) return '';
  if (typeof value === 'object' && 'style' in value) {
    const inner = cellXml(value.value ?? null, ref, strings);
    if (!inner) return `<c r="${ref}" s="${value.style}"/>`;
    return inner.replace(`<c r="${ref}"`, `<c r="${ref}" s="${value.style}"`);
  }
  if (typeof value === 'object' && 'inline' in value) {
    return `<c r="${ref}" t="inlineStr"><is><t>${escapeXml(value.inline)}</t></is></c>`;
  }
  if (typeof value === 'number') return `<c r="${ref}"><v>${value}</v></c>`;
  if (typeof value === 'boolean') return `<c r="${ref}" t="b"><v>${value ? 1 : 0}</v></c>`;
  if (typeof value === 'object' && value.error)
    return `<c r="${ref}" t="e"><v>${escapeXml(value.error)}</v></c>`;
  const text = String(value);
  let index = strings.map.get(text);
  if (index === undefined) {
    index = strings.list.length;
    strings.list.push(text);
    strings.map.set(text, index);
  }
  return `<c r="${ref}" t="s"><v>${index}</v></c>`;
}

/** The worksheet part as a Buffer, built in chunks so large sheets stay cheap. */
function sheetXml(sheet, strings) {
  const count = Array.isArray(sheet.rows) ? sheet.rows.length : sheet.rows.count;
  const rowAt = Array.isArray(sheet.rows) ? (i) => sheet.rows[i] : sheet.rows.row;
  const width =
    sheet.width ??
    Math.max(1, ...Array.from({ length: Math.min(count, 100) }, (_, i) => rowAt(i)?.length ?? 0));
  const chunks = [];
  let text = '';
  for (let i = 0; i < count; i += 1) {
    const row = rowAt(i) ?? [];
    let cells = '';
    for (let c = 0; c < row.length; c += 1)
      cells += cellXml(row[c], `${columnName(c)}${i + 1}`, strings);
    const ht = sheet.heights?.[i];
    const height = ht === undefined ? '' : ` ht="${ht}" customHeight="1"`;
    const rowStyle = sheet.rowStyles?.[i];
    const formatted = rowStyle === undefined ? '' : ` s="${rowStyle}" customFormat="1"`;
    text += `<row r="${i + 1}"${height}${formatted}>${cells}</row>`;
    if (text.length > 1 << 20) {
      chunks.push(Buffer.from(text, 'utf8'));
      text = '';
    }
  }
  chunks.push(Buffer.from(text, 'utf8'));
  const col = (c) =>
    `<col min="${c.min}" max="${c.max}" width="${c.width}" customWidth="1"${c.style ? ` style="${c.style}"` : ''}/>`;
  const cols = sheet.cols?.length ? `<cols>${sheet.cols.map(col).join('')}</cols>` : '';
  const dimension = `<dimension ref="A1:${columnName(width - 1)}${Math.max(1, count)}"/>`;
  const views =
    sheet.gridlines === false
      ? '<sheetViews><sheetView showGridLines="0" workbookViewId="0"><selection activeCell="A1"/></sheetView></sheetViews>'
      : '';
  const format =
    sheet.defaultRowHeight === undefined
      ? ''
      : `<sheetFormatPr defaultRowHeight="${sheet.defaultRowHeight}" customHeight="1"/>`;
  const head = `${XML_HEAD}<worksheet xmlns="${MAIN_NS}">${dimension}${views}${format}${cols}<sheetData>`;
  const merges = sheet.merges?.length
    ? `<mergeCells count="${sheet.merges.length}">${sheet.merges
        .map((ref) => `<mergeCell ref="${ref}"/>`)
        .join('')}</mergeCells>`
    : '';
  return Buffer.concat([
    Buffer.from(head),
    ...chunks,
    Buffer.from(`</sheetData>${merges}</worksheet>`),
  ]);
}

const XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const NS = 'http://schemas.openxmlformats.org';
const MAIN_NS = `${NS}/spreadsheetml/2006/main`;
const REL_NS = `${NS}/officeDocument/2006/relationships`;
const SHEET_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml';

const override = (part, type) =>
  `<Override PartName="${part}" ContentType="${SHEET_TYPE}.${type}+xml"/>`;
const relationship = (id, type, target) =>
  `<Relationship Id="${id}" Type="${REL_NS}/${type}" Target="${target}"/>`;

function contentTypes(sheets) {
  return (
    `${XML_HEAD}<Types xmlns="${NS}/package/2006/content-types">` +
    '<Default Extension="rels" ' +
    'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
    '<Default Extension="xml" ContentType="application/xml"/>' +
    override('/xl/workbook.xml', 'sheet.main') +
    sheets.map((_, i) => override(`/xl/worksheets/sheet${i + 1}.xml`, 'worksheet')).join('') +
    override('/xl/sharedStrings.xml', 'sharedStrings') +
    override('/xl/styles.xml', 'styles') +
    '</Types>'
  );
}

function workbookXml(sheets) {
  const entries = sheets.map((sheet, i) => {
    const state = sheet.hidden ? ' state="hidden"' : '';
    return `<sheet name="${escapeXml(sheet.name)}" sheetId="${i + 1}" r:id="rId${i + 1}"${state}/>`;
  });
  return (
    `${XML_HEAD}<workbook xmlns="${MAIN_NS}" xmlns:r="${REL_NS}">` +
    `<sheets>${entries.join('')}</sheets></workbook>`
  );
}

function workbookRels(sheets) {
  const n = sheets.length;
  return (
    `${XML_HEAD}<Relationships xmlns="${NS}/package/2006/relationships">` +
    sheets
      .map((_, i) => relationship(`rId${i + 1}`, 'worksheet', `worksheets/sheet${i + 1}.xml`))
      .join('') +
    relationship(`rId${n + 1}`, 'sharedStrings', 'sharedStrings.xml') +
    relationship(`rId${n + 2}`, 'styles', 'styles.xml') +
    '</Relationships>'
  );
}

const STYLES =
  `${XML_HEAD}<styleSheet xmlns="${MAIN_NS}">` +
  '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>' +
  '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>' +
  '<borders count="1"><border/></borders>' +
  '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
  '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>' +
  '</styleSheet>';

function sharedStrings(list) {
  const items = list.map((t) => `<si><t xml:space="preserve">${escapeXml(t)}</t></si>`);
  return (
    `${XML_HEAD}<sst xmlns="${MAIN_NS}" count="${list.length}" uniqueCount="${list.length}">` +
    `${items.join('')}</sst>`
  );
}

/** The bytes of an .xlsx workbook with the given sheets. */
export function xlsxBytes(sheets, { stored = false, styles = STYLES } = {}) {
  const strings = { list: [], map: new Map() };
  const sheetParts = sheets.map((sheet, i) => ({
    name: `xl/worksheets/sheet${i + 1}.xml`,
    data: sheetXml(sheet, strings),
  }));
  const rootRels =
    `${XML_HEAD}<Relationships xmlns="${NS}/package/2006/relationships">` +
    relationship('rId1', 'officeDocument', 'xl/workbook.xml') +
    '</Relationships>';
  const entries = [
    { name: '[Content_Types].xml', data: contentTypes(sheets) },
    { name: '_rels/.rels', data: rootRels },
    { name: 'xl/workbook.xml', data: workbookXml(sheets) },
    { name: 'xl/_rels/workbook.xml.rels', data: workbookRels(sheets) },
    { name: 'xl/styles.xml', data: styles },
    ...sheetParts,
    { name: 'xl/sharedStrings.xml', data: sharedStrings(strings.list) },
  ];
  return zipArchive(entries, { stored });
}

export function writeXlsx(path, sheets, options) {
  writeFileSync(path, xlsxBytes(sheets, options));
}

/**
 * A generated sheet of `count` rows and `width` columns: a header row, then id, name,
 * amount, flag, note, repeating from the second column on for wider sheets.
 */
export function generatedSheet(name, count, width = 5) {
  const header = ['Id', 'Name', 'Amount', 'Flag', 'Note'];
  const value = (i, c) => {
    switch (c === 0 ? 0 : ((c - 1) % 4) + 1) {
      case 0:
        return i;
      case 1:
        return { inline: `Item ${i}${c > 4 ? `.${c}` : ''}` };
      case 2:
        return ((i * 37 + c) % 1000) + 0.25;
      case 3:
        return i % 2 === 0;
      default:
        return `Note ${(i + c) % 50}`;
    }
  };
  return {
    name,
    width,
    rows: {
      count,
      row: (i) =>
        Array.from({ length: width }, (_, c) =>
          i === 0
            ? `${header[c === 0 ? 0 : ((c - 1) % 4) + 1]}${c > 4 ? ` ${c}` : ''}`
            : value(i, c),
        ),
    },
  };
}
