// Writes small legacy .xls fixtures: an Excel 97 workbook stream (fonts, cell formats, an
// optional palette, one sheet of numbers and texts) in a compound file of 512-byte sectors.
// A sheet is {name, rows, gridlines}; a cell is a number, a string, null, or {value, xf}
// naming a cell format ({value: null, xf} is a formatted cell without a value). `fonts` are {bold, color} (colour a palette index, 0x7FFF automatic);
// `xfs` are {font, fill} (fill a palette index drawn as a solid fill); `palette` lists
// colours "#rrggbb" for the palette's entries from 8 on.
import { writeFileSync } from 'node:fs';

const u16 = (v) => Buffer.from([v & 0xff, (v >> 8) & 0xff]);
const u32 = (v) => {
  const b = Buffer.alloc(4);
  b.writeUInt32LE(v >>> 0);
  return b;
};
const record = (id, data) => Buffer.concat([u16(id), u16(data.length), data]);
// A Latin-1 text with a 16-bit count and 8-bit characters.
const text16 = (s) => Buffer.concat([u16(s.length), Buffer.from([0]), Buffer.from(s, 'latin1')]);
const bof = (kind) => record(0x0809, Buffer.concat([u16(0x0600), u16(kind), u16(0), u16(0), u32(0), u32(0)]));
const eof = () => record(0x000a, Buffer.alloc(0));

function font({ bold = false, color = 0x7fff } = {}) {
  const name = Buffer.concat([Buffer.from([5, 0]), Buffer.from('Arial', 'latin1')]);
  return record(
    0x0031,
    Buffer.concat([u16(200), u16(0), u16(color), u16(bold ? 700 : 400), u16(0), Buffer.from([0, 0, 0, 0]), name]),
  );
}

function xf({ font: fontIndex = 0, fill = null } = {}) {
  // Font, format, type, alignment (bottom), rotation, indent, used attributes, border
  // lines, then the pattern (1 solid) and the fill colours.
  const pattern = fill === null ? 0 : 1;
  const colors = fill === null ? 64 | (65 << 7) : fill | (65 << 7);
  return record(
    0x00e0,
    Buffer.concat([u16(fontIndex), u16(0), u16(0), Buffer.from([0x20, 0, 0, 0]), u32(0), u32(pattern << 26), u16(colors)]),
  );
}

function palette(colors) {
  const entries = colors.map((hex) => {
    const n = parseInt(hex.slice(1), 16);
    return Buffer.from([(n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff, 0]);
  });
  return record(0x0092, Buffer.concat([u16(colors.length), ...entries]));
}

function sheetStream(sheet) {
  const parts = [bof(0x0010)];
  sheet.rows.forEach((row, r) => {
    row.forEach((cell, c) => {
      if (cell === null || cell === undefined) return;
      const { value, xf: index = 0 } = typeof cell === 'object' ? cell : { value: cell };
      if (value === null || value === undefined) {
        parts.push(record(0x0201, Buffer.concat([u16(r), u16(c), u16(index)])));
      } else if (typeof value === 'number') {
        const n = Buffer.alloc(8);
        n.writeDoubleLE(value);
        parts.push(record(0x0203, Buffer.concat([u16(r), u16(c), u16(index), n])));
      } else {
        parts.push(record(0x0204, Buffer.concat([u16(r), u16(c), u16(index), text16(String(value))])));
      }
    });
  });
  // WINDOW2: gridlines shown (0x02) unless the sheet says otherwise.
  const flags = 0x06b4 | (sheet.gridlines === false ? 0 : 0x02);
  parts.push(record(0x023e, Buffer.concat([u16(flags), Buffer.alloc(16)])));
  parts.push(eof());
  return Buffer.concat(parts);
}

function workbookStream({ sheets, fonts = [{}], xfs = [{}], palette: colors = null }) {
  const head = [bof(0x0005), ...fonts.map(font), ...xfs.map(xf)];
  if (colors) head.push(palette(colors));
  const sheetBytes = sheets.map(sheetStream);
  // BOUNDSHEET: the sheet's offset, visible worksheet, its name (8-bit count).
  const bound = (offset, name) =>
    record(0x0085, Buffer.concat([u32(offset), Buffer.from([0, 0, name.length, 0]), Buffer.from(name, 'latin1')]));
  let size = Buffer.concat(head).length + eof().length;
  for (const s of sheets) size += bound(0, s.name).length;
  const bounds = [];
  let offset = size;
  sheets.forEach((s, i) => {
    bounds.push(bound(offset, s.name));
    offset += sheetBytes[i].length;
  });
  return Buffer.concat([...head, ...bounds, eof(), ...sheetBytes]);
}

// A compound file with the one stream "Workbook", padded to 4096 bytes so it lives in
// ordinary sectors: the stream's sectors, then the directory, then the FAT.
function compoundFile(stream) {
  const SECTOR = 512;
  const END = 0xfffffffe;
  const FREE = 0xffffffff;
  const size = Math.max(stream.length, 4096);
  const streamSectors = Math.ceil(size / SECTOR);
  if (streamSectors + 2 > 128) throw new Error('xls fixture too large for one FAT sector');
  const dirSector = streamSectors;
  const fatSector = streamSectors + 1;
  const header = Buffer.alloc(SECTOR);
  Buffer.from('d0cf11e0a1b11ae1', 'hex').copy(header, 0);
  header.writeUInt16LE(0x3e, 24);
  header.writeUInt16LE(3, 26);
  header.writeUInt16LE(0xfffe, 28);
  header.writeUInt16LE(9, 30);
  header.writeUInt16LE(6, 32);
  header.writeUInt32LE(1, 44);
  header.writeUInt32LE(dirSector, 48);
  header.writeUInt32LE(4096, 56);
  header.writeUInt32LE(END, 60);
  header.writeUInt32LE(END, 68);
  for (let i = 0; i < 109; i += 1) header.writeUInt32LE(i === 0 ? fatSector : FREE, 76 + 4 * i);
  const body = Buffer.alloc(streamSectors * SECTOR);
  stream.copy(body, 0);
  const dir = Buffer.alloc(SECTOR);
  const entry = (id, name, type, child, start, length) => {
    const at = id * 128;
    for (let i = 0; i < name.length; i += 1) dir.writeUInt16LE(name.charCodeAt(i), at + 2 * i);
    dir.writeUInt16LE(2 * (name.length + 1), at + 64);
    dir[at + 66] = type;
    dir[at + 67] = 1;
    dir.writeUInt32LE(FREE, at + 68);
    dir.writeUInt32LE(FREE, at + 72);
    dir.writeUInt32LE(child, at + 76);
    dir.writeUInt32LE(start, at + 116);
    dir.writeUInt32LE(length, at + 120);
  };
  for (let id = 0; id < 4; id += 1) entry(id, '', 0, FREE, 0, 0);
  entry(0, 'Root Entry', 5, 1, END, 0);
  entry(1, 'Workbook', 2, FREE, 0, size);
  const fat = Buffer.alloc(SECTOR, 0xff);
  for (let i = 0; i < streamSectors; i += 1) fat.writeUInt32LE(i + 1 < streamSectors ? i + 1 : END, 4 * i);
  fat.writeUInt32LE(END, 4 * dirSector);
  fat.writeUInt32LE(0xfffffffd, 4 * fatSector);
  return Buffer.concat([header, body, dir, fat]);
}

export function writeXls(path, workbook) {
  writeFileSync(path, compoundFile(workbookStream(workbook)));
}
