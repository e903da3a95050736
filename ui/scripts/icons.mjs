// Draws the application icon (a yellow rounded square with a black "L") at any size and
// encodes it as PNG and ICO, so no binary image has to be kept in the repository.
import { deflateSync } from 'node:zlib';

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

/** Coverage (0..1) of the logo at pixel centre (x, y) of an s × s icon, 4×4 supersampled. */
function pixel(x, y, s) {
  let yellow = 0;
  let black = 0;
  const r = s * 0.22;
  const inset = s * 0.04;
  for (let sy = 0; sy < 4; sy += 1) {
    for (let sx = 0; sx < 4; sx += 1) {
      const px = x + (sx + 0.5) / 4;
      const py = y + (sy + 0.5) / 4;
      const lo = inset;
      const hi = s - inset;
      const cx = Math.min(Math.max(px, lo + r), hi - r);
      const cy = Math.min(Math.max(py, lo + r), hi - r);
      if (px < lo || px > hi || py < lo || py > hi || (px - cx) ** 2 + (py - cy) ** 2 > r * r)
        continue;
      const stroke = s * 0.12;
      const stem = px >= s * 0.32 && px <= s * 0.32 + stroke && py >= s * 0.22 && py <= s * 0.78;
      const foot = px >= s * 0.32 && px <= s * 0.72 && py >= s * 0.78 - stroke && py <= s * 0.78;
      if (stem || foot) black += 1;
      else yellow += 1;
    }
  }
  return { yellow: yellow / 16, black: black / 16 };
}

export function iconPng(size) {
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y += 1) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x += 1) {
      const { yellow, black } = pixel(x, y, size);
      const alpha = yellow + black;
      const o = y * (size * 4 + 1) + 1 + x * 4;
      const k = alpha > 0 ? yellow / alpha : 0;
      raw[o] = Math.round(255 * k);
      raw[o + 1] = Math.round(212 * k);
      raw[o + 2] = 0;
      raw[o + 3] = Math.round(255 * alpha);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;
  header[9] = 6;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** An ICO file holding PNG images of the given sizes. */
export function iconIco(sizes) {
  const images = sizes.map((s) => iconPng(s));
  const head = Buffer.alloc(6 + 16 * sizes.length);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(sizes.length, 4);
  let offset = head.length;
  sizes.forEach((s, i) => {
    const e = 6 + 16 * i;
    head[e] = s >= 256 ? 0 : s;
    head[e + 1] = s >= 256 ? 0 : s;
    head.writeUInt16LE(1, e + 4);
    head.writeUInt16LE(32, e + 6);
    head.writeUInt32LE(images[i].length, e + 8);
    head.writeUInt32LE(offset, e + 12);
    offset += images[i].length;
  });
  return Buffer.concat([head, ...images]);
}
