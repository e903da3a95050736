// A legacy .xls workbook looks like itself, against `lumacel --serve`: a solid fill in a
// colour the workbook's palette gives, on a cell with a value and on one without, bold
// text, and a sheet saved without gridlines, probed on the canvas's pixels in both themes.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frame, openReader, skipReason, tempDir, waitFor } from '../support/harness.mjs';
import { inked, pixel, waitForPixel } from '../support/canvas-probes.mjs';
import { writeXls } from '../support/xls.mjs';

const skip = skipReason;
let dir;

before(() => {
  if (skip) return;
  dir = tempDir('lumacel-legacy-look-');
});
after(() => dir?.cleanup());

const GUTTER = 72;
const HEADER = 26;
const ROW = 24;

const hex = (rgb) => `#${rgb.map((v) => v.toString(16).padStart(2, '0')).join('')}`;
const near = (a, b, by = 3) =>
  [1, 3, 5].every((i) => Math.abs(parseInt(a.slice(i, i + 2), 16) - parseInt(b.slice(i, i + 2), 16)) <= by);

test('an .xls shows its palette fill, its bold text and no gridlines', { skip }, async () => {
  const { darkColor } = await import('../../src/cell-looks.js');
  const file = join(dir.dir, 'Legacy report.xls');
  // Font 5 (the fifth FONT record: index 4 is never used) is bold; XF 1 uses it, XF 2 fills
  // in palette entry 10, which the workbook's PALETTE makes #3366cc (red by default).
  writeXls(file, {
    fonts: [{}, {}, {}, {}, { bold: true }],
    xfs: [{}, { font: 5 }, { fill: 10 }],
    palette: ['#000000', '#ffffff', '#3366cc'],
    sheets: [
      {
        name: 'Report',
        gridlines: false,
        rows: [
          ['Region', 'Amount'],
          ['North', { value: 1200, xf: 2 }, { value: null, xf: 2 }],
          [{ value: 'Bold words', xf: 1 }, null],
          ['Bold words', null],
        ],
      },
    ],
  });
  const r = await openReader({ file });
  const { page } = r;
  try {
    await waitFor(page, () => {
      const t = window.__lumacelTest;
      const f = t.frame();
      return t.state().status?.done && f?.cells.length > 0 && f.placeholders.length === 0;
    });
    // The active cell goes out of the way of the probes.
    await page.locator('#grid').press('Control+End');
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 3);
    const f = await frame(page);
    const box = (row, col) => {
      let x = GUTTER - f.left;
      for (let i = f.firstCol; i < col; i += 1) x += f.widths[i - f.firstCol];
      return { x, y: HEADER + ROW + (row - f.topV) * ROW, w: f.widths[col - f.firstCol] };
    };
    const b2 = box(1, 1);
    // The looks arrive after the first status: wait for the fill.
    await waitForPixel(page, b2.x + 3, b2.y + 3, '#3366cc');
    // Ctrl+End pressed while the first status still held fewer rows ends on the last row
    // then known, and the active cell follows the rows as they come: the state can name
    // the last row before the canvas has been painted without the earlier active cell.
    const a2 = box(1, 0);
    await waitForPixel(page, a2.x + 3, a2.y + 3, '#ffffff');
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') {
        await page.locator('#grid').press('Control+Shift+D');
        await waitFor(page, () => document.documentElement.dataset.theme === 'dark');
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
      }
      const at = ` (${theme})`;
      const dark = theme === 'dark';
      const fill = dark ? hex(darkColor('#3366cc')) : '#3366cc';
      assert.ok(near(await pixel(page, b2.x + 3, b2.y + 3), fill), `palette fill${at}`);
      const c2 = box(1, 2);
      assert.ok(near(await pixel(page, c2.x + 3, c2.y + 3), fill), `fill without a value${at}`);
      const back = dark ? '#0a0a0a' : '#ffffff';
      assert.equal(await pixel(page, box(1, 0).x + 3, box(1, 0).y + 3), back, `no fill${at}`);
      // The same words, bold in A3 and plain in A4: bold strokes carry more ink.
      const a3 = box(2, 0);
      const a4 = box(3, 0);
      const bold = await inked(page, a3.x + 2, a3.y + 4, a3.x + a3.w - 2, a3.y + 20);
      const plain = await inked(page, a4.x + 2, a4.y + 4, a4.x + a4.w - 2, a4.y + 20);
      assert.ok(plain > 20, `plain text drawn${at}`);
      assert.ok(bold > plain * 1.15, `bold text${at}: ${bold} vs ${plain}`);
      // Saved without gridlines: no line at A3's right edge beside the empty B3.
      assert.equal(await pixel(page, a3.x + a3.w - 0.5, a3.y + 2), back, `no gridline${at}`);
    }
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});
