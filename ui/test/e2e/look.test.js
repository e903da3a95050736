// How the grid draws a workbook compared with the spreadsheet application, against
// `lumacel --serve`: texts flowing into empty neighbours and the file's column widths,
// probed on the canvas's pixels in both themes.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frame, openReader, skipReason, tempDir, waitFor } from '../support/harness.mjs';
import { inked, pixel, waitForPixel } from '../support/canvas-probes.mjs';
import { writeXlsx } from '../support/xlsx.mjs';

const skip = skipReason;
let dir;

before(() => {
  if (skip) return;
  dir = tempDir('lumacel-look-');
});
after(() => dir?.cleanup());

const GUTTER = 72;
const HEADER = 26;
const ROW = 24;

/** Waits for the loaded sheet's cells and returns the frame. */
const shown = (page) =>
  waitFor(page, () => {
    const t = window.__lumacelTest;
    const f = t.frame();
    return t.state().status?.done && f?.cells.length > 0 && f.placeholders.length === 0 && f;
  });

/** The cell's box in CSS pixels of the canvas, from a frame (top row frozen). */
function cellBox(f, r, c) {
  let x = GUTTER - f.left;
  for (let i = f.firstCol; i < c; i += 1) x += f.widths[i - f.firstCol];
  const y = r === 0 ? HEADER : HEADER + ROW + (r - f.topV) * ROW;
  return { x, y, w: f.widths[c - f.firstCol], h: ROW };
}

const toggleTheme = async (page, theme) => {
  await page.locator('#grid').press('Control+Shift+D');
  await waitFor(page, (t) => document.documentElement.dataset.theme === t, theme);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
};

test('long texts flow into empty neighbours, numbers and blocked texts do not', { skip }, async () => {
  const file = join(dir.dir, 'Flowing texts.xlsx');
  const title = 'Sales of the northern region in the second quarter';
  writeXlsx(file, [
    {
      name: 'Report',
      cols: [{ min: 1, max: 6, width: 10.7109375 }],
      rows: [
        [title],
        ['Long text flowing over empty neighbours', null, null, 'stop'],
        ['Long text stopped by its neighbour', 'x'],
        [123456789012345],
        [null, 'Wide text from column B over C'],
        [null, null, null, 'The last column flows into the empty sheet beyond it'],
      ],
    },
  ]);
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    // The active cell goes out of the way of the probes.
    await page.locator('#grid').press('Control+End');
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 5);
    const f = await frame(page);
    assert.deepEqual(f.widths.slice(0, 4), Array(4).fill(f.widths[0]), 'the file widths');
    await page.screenshot({ path: '/tmp/lm/flow-light.png' });
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') await toggleTheme(page, 'dark');
      const at = ` (${theme})`;
      const box = (row, col) => cellBox(f, row, col);
      const ink = (row, col, from = 2, to = 2) => {
        const b = box(row, col);
        return inked(page, b.x + from, b.y + 5, b.x + b.w - to, b.y + b.h - 5);
      };
      // The title in the frozen row and the text of row 1 reach columns B and C.
      assert.ok((await ink(0, 1)) > 20, `the title flows into B${at}`);
      assert.ok((await ink(0, 2)) > 20, `the title flows into C${at}`);
      assert.ok((await ink(1, 1)) > 20, `row 2 flows into B${at}`);
      assert.ok((await ink(1, 2)) > 10, `row 2 flows into C${at}`);
      // No grid line between A and B where the text flows over it, one where it does not.
      const a1 = box(1, 0);
      const a2 = box(2, 0);
      const lineX = a1.x + a1.w - 0.5;
      const back = theme === 'dark' ? '#0a0a0a' : '#ffffff';
      const rule = theme === 'dark' ? '#262626' : '#e4e4e2';
      assert.equal(await pixel(page, lineX, a1.y + 2), back, `line under flowing text${at}`);
      assert.equal(await pixel(page, lineX, a2.y + 2), rule, `line beside a stopped text${at}`);
      // "x" sits at B's left; the rest of B stays empty: A's text was cut at its edge.
      assert.equal(await ink(2, 1, 20), 0, `the stopped text stays in A${at}`);
      // The number shows "#" inside A and nothing in B.
      assert.equal(await ink(3, 1, 0), 0, `the number stays in its cell${at}`);
      // Text starting off A flows right only: A stays empty.
      assert.equal(await ink(4, 0), 0, `B's text does not flow left${at}`);
      assert.ok((await ink(4, 2)) > 10, `B's text flows into C${at}`);
      // Beyond the sheet's last column (D) there is empty sheet to flow into.
      const d6 = box(5, 3);
      assert.ok((await inked(page, d6.x + d6.w + 2, d6.y + 5, d6.x + d6.w + 80, d6.y + 19)) > 20,
        `the last column's text flows past it${at}`);
    }
    await page.screenshot({ path: '/tmp/lm/flow-dark.png' });
    const cells = (await frame(page)).cells;
    assert.match(cells.find((c) => c.r === 3 && c.c === 0).text, /^#+$/);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('file widths hold the digits the spreadsheet application shows', { skip }, async () => {
  const file = join(dir.dir, 'Widths.xlsx');
  // 9.140625 is the application's default width: 8 digits fit, 9 show "#".
  // 10.7109375 (9.71 characters) holds 10 digits; 4.7109375 holds 4.
  writeXlsx(file, [
    {
      name: 'Widths',
      cols: [
        { min: 1, max: 1, width: 9.140625 },
        { min: 2, max: 2, width: 10.7109375 },
        { min: 3, max: 3, width: 4.7109375 },
      ],
      rows: [
        ['Default', 'Wide', 'Narrow'],
        [12345678, 1234567890, 1234],
        [123456789, 12345678901, 12345],
      ],
    },
  ]);
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    const cells = (await frame(page)).cells;
    const text = (row, col) => cells.find((c) => c.r === row && c.c === col)?.text;
    assert.equal(text(1, 0), '12345678');
    assert.match(text(2, 0), /^#+$/);
    assert.equal(text(1, 1), '1234567890');
    assert.match(text(2, 1), /^#+$/);
    assert.equal(text(1, 2), '1234');
    assert.match(text(2, 2), /^#+$/);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

const STYLED =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
  '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
  '<fonts count="5">' +
  '<font><sz val="11"/><color theme="1"/><name val="Calibri"/></font>' +
  '<font><b/><sz val="11"/><color rgb="FFFFFFFF"/><name val="Calibri"/></font>' +
  '<font><i/><sz val="11"/><color rgb="FFC00000"/><name val="Calibri"/></font>' +
  '<font><u/><strike/><sz val="11"/><color theme="1"/><name val="Calibri"/></font>' +
  '<font><b/><sz val="16"/><color theme="4"/><name val="Calibri"/></font>' +
  '</fonts>' +
  '<fills count="5">' +
  '<fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>' +
  '<fill><patternFill patternType="solid"><fgColor rgb="FF1F4E78"/><bgColor indexed="64"/></patternFill></fill>' +
  '<fill><patternFill patternType="solid"><fgColor theme="9" tint="0.5999938962981048"/></patternFill></fill>' +
  '<fill><patternFill patternType="solid"><fgColor indexed="13"/></patternFill></fill>' +
  '</fills>' +
  '<borders count="1"><border/></borders>' +
  '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
  '<cellXfs count="8">' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
  '<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/>' +
  '<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="3" borderId="0" xfId="0" applyFill="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"><alignment horizontal="right"/></xf>' +
  '<xf numFmtId="0" fontId="3" fillId="0" borderId="0" xfId="0" applyFont="1"/>' +
  '<xf numFmtId="0" fontId="4" fillId="0" borderId="0" xfId="0"><alignment horizontal="center"/></xf>' +
  '<xf numFmtId="0" fontId="0" fillId="4" borderId="0" xfId="0" applyFill="1"/>' +
  '</cellXfs>' +
  '</styleSheet>';

/** "#rrggbb" or "rgb(r, g, b)" as [r, g, b]. */
const rgbOf = (css) =>
  css.startsWith('#')
    ? [1, 3, 5].map((i) => parseInt(css.slice(i, i + 2), 16))
    : css.match(/\d+/g).slice(0, 3).map(Number);

const near = (a, b, by = 3) => rgbOf(a).every((v, i) => Math.abs(v - rgbOf(b)[i]) <= by);

/** Pixels of a rectangle whose colour passes `test` ([r, g, b] => bool). */
const pixelsWhere = (page, [x0, y0, x1, y1], test) =>
  page.evaluate(
    ([ax, ay, bx, by, body]) => {
      const pass = new Function('c', `return (${body})(c);`);
      const canvas = document.getElementById('grid');
      const scale = canvas.width / canvas.clientWidth;
      const d = canvas
        .getContext('2d')
        .getImageData(
          Math.round(ax * scale),
          Math.round(ay * scale),
          Math.max(1, Math.round((bx - ax) * scale)),
          Math.max(1, Math.round((by - ay) * scale)),
        ).data;
      let count = 0;
      for (let i = 0; i < d.length; i += 4) if (pass([d[i], d[i + 1], d[i + 2]])) count += 1;
      return count;
    },
    [x0, y0, x1, y1, test.toString()],
  );

test('fonts, fills, alignment and hidden gridlines come from the workbook', { skip }, async () => {
  const { darkColor } = await import('../../src/cell-looks.js');
  const file = join(dir.dir, 'Styled report.xlsx');
  const s = (value, style) => ({ value, style });
  writeXlsx(
    file,
    [
      {
        name: 'Styled',
        gridlines: false,
        cols: [{ min: 1, max: 4, width: 14.7109375 }],
        rows: [
          [s('Region', 1), s('Amount', 1), s('Note', 1), s('Flag', 1)],
          [s('North', 2), 1200, s('checked', 3), 'x'],
          [s('Right', 4), s('Struck', 5), 'plain', s(null, 7)],
          [null, s('Centred title over the table', 6), null, 'y'],
          ['a', 'b', 'c', 'd'],
        ],
      },
    ],
    { styles: STYLED },
  );
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    await page.locator('#grid').press('Control+End');
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 4);
    // The looks arrive after the first status; wait for the header's fill.
    const f = await frame(page);
    const box = (row, col) => cellBox(f, row, col);
    const fillAt = (row, col) => {
      const b = box(row, col);
      return pixel(page, b.x + 3, b.y + 3);
    };
    await waitForPixel(page, box(0, 0).x + 3, box(0, 0).y + 3, '#1f4e78');
    await page.screenshot({ path: '/tmp/lm/styled-light.png' });
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') {
        await toggleTheme(page, 'dark');
        await page.screenshot({ path: '/tmp/lm/styled-dark.png' });
      }
      const at = ` (${theme})`;
      const dark = theme === 'dark';
      const expect = (hex) => {
        if (!dark) return hex;
        const [r0, g0, b0] = darkColor(hex);
        return `#${[r0, g0, b0].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
      };
      const back = dark ? '#0a0a0a' : '#ffffff';
      // Solid fills: an RGB fill in the frozen header, a theme colour with a tint (accent 6,
      // lighter 60%) and an indexed colour (13, yellow), on a cell with a value and on one
      // without.
      assert.ok(near(await fillAt(0, 0), expect('#1f4e78')), `header fill${at}`);
      assert.ok(near(await fillAt(1, 2), expect('#c6e0b4')), `theme fill with tint${at}`);
      assert.equal(await fillAt(1, 0), back, `no fill${at}`);
      // White bold text on the header fill, red italic text in A2.
      const light = (c) => c[0] > 200 && c[1] > 200 && c[2] > 200;
      const a1 = box(0, 0);
      const headerInk = await pixelsWhere(page, [a1.x + 2, a1.y + 4, a1.x + a1.w - 2, a1.y + 20], dark ? (c) => c[0] < 60 && c[1] < 60 && c[2] < 60 : light);
      assert.ok(headerInk > 10, `header text in the font's colour${at}`);
      const a2 = box(1, 0);
      const red = await pixelsWhere(page, [a2.x + 2, a2.y + 4, a2.x + a2.w - 2, a2.y + 20], (c) => c[0] > 150 && c[0] - c[1] > 80 && c[0] - c[2] > 80);
      assert.ok(red > 10, `red text${at}`);
      // Right alignment: A3's text sits in the right half.
      const a3 = box(2, 0);
      assert.equal(await inked(page, a3.x + 2, a3.y + 5, a3.x + a3.w / 2, a3.y + 19), 0, `right-aligned text is not at the left${at}`);
      assert.ok((await inked(page, a3.x + a3.w / 2, a3.y + 5, a3.x + a3.w - 2, a3.y + 19)) > 10, `right-aligned text${at}`);
      // Underline and strike-through: a line of ink across the text's width.
      const b3 = box(2, 1);
      const underline = await pixelsWhere(page, [b3.x + 8, b3.y + 18, b3.x + 40, b3.y + 21], dark ? (c) => c[0] > 185 : (c) => c[0] < 60);
      assert.ok(underline >= 30, `underline${at}`);
      // The centred title in B4 flows both ways into the empty A4 and C4.
      assert.ok((await inked(page, box(3, 0).x + 2, box(3, 0).y + 4, box(3, 0).x + box(3, 0).w - 2, box(3, 0).y + 20)) > 10, `centred title reaches A${at}`);
      assert.ok((await inked(page, box(3, 2).x + 2, box(3, 2).y + 4, box(3, 2).x + box(3, 2).w - 2, box(3, 2).y + 20)) > 10, `centred title reaches C${at}`);
      // The sheet was saved without gridlines.
      const a5 = box(4, 0);
      assert.equal(await pixel(page, a5.x + a5.w - 0.5, a5.y + 2), back, `no gridlines${at}`);
    }
    // The Gridlines button still shows them, for this sheet.
    assert.equal(await page.getAttribute('#btn-grid', 'aria-pressed'), 'false');
    await page.locator('#btn-grid').click();
    assert.equal(await page.getAttribute('#btn-grid', 'aria-pressed'), 'true');
    const a5 = box(4, 0);
    await waitForPixel(page, a5.x + a5.w - 0.5, a5.y + 2, '#262626');
    const cells = (await frame(page)).cells;
    assert.equal(cells.find((c) => c.r === 1 && c.c === 1)?.text, '1200');
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('fills over empty cells show, and such cells make the sheet\'s extent', { skip }, async () => {
  const { darkColor } = await import('../../src/cell-looks.js');
  const file = join(dir.dir, 'Shaded blanks.xlsx');
  const s = (value, style) => ({ value, style });
  const yellow = s(null, 7);
  writeXlsx(
    file,
    [
      {
        name: 'Shaded',
        cols: [{ min: 1, max: 6, width: 12.7109375 }, { min: 7, max: 7, width: 12.7109375, style: 3 }],
        // Row 4 is formatted as a whole, yellow wherever it has no cell of its own.
        rowStyles: { 3: 7 },
        rows: [
          ['head', 'b1'],
          ['a2', yellow, yellow, null, s(null, 2)],
          ['a3'],
          ['a4'],
          [null, null, null, null, null, yellow],
        ],
      },
    ],
    { styles: STYLED },
  );
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    const status = (await page.evaluate(() => window.__lumacelTest.state())).status;
    assert.equal(status.rows, 5, 'the formatted blank in F5 ends the sheet');
    assert.equal(status.cols, 6, 'a formatted row or column does not widen the sheet');
    assert.equal(status.cells, 5);
    // Ctrl+End goes to that last formatted cell, as in the spreadsheet application.
    await page.locator('#grid').press('Control+End');
    await waitFor(page, () => {
      const a = window.__lumacelTest.state().active;
      return a?.r === 4 && a?.c === 5;
    });
    const f = await frame(page);
    const box = (row, col) => cellBox(f, row, col);
    const fillAt = (row, col) => pixel(page, box(row, col).x + 3, box(row, col).y + 3);
    await waitForPixel(page, box(1, 1).x + 3, box(1, 1).y + 3, '#ffff00');
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') await toggleTheme(page, 'dark');
      const at = ` (${theme})`;
      const back = theme === 'dark' ? '#0a0a0a' : '#ffffff';
      const yellowHere =
        theme === 'dark' ? `#${darkColor('#ffff00').map((v) => v.toString(16).padStart(2, '0')).join('')}` : '#ffff00';
      assert.ok(near(await fillAt(1, 1), yellowHere), `B2 filled${at}`);
      assert.ok(near(await fillAt(1, 2), yellowHere), `C2 filled${at}`);
      // The grid line between two filled cells is hidden, as the fill covers it.
      assert.ok(near(await pixel(page, box(1, 2).x - 1, box(1, 2).y + 12), yellowHere), `no line inside the fill${at}`);
      assert.equal(await fillAt(1, 3), back, `D2 has no style${at}`);
      assert.equal(await fillAt(1, 4), back, `E2's style has a font but no fill${at}`);
      assert.equal(await fillAt(2, 1), back, `B3 unformatted${at}`);
      assert.ok(near(await fillAt(3, 3), yellowHere), `D4 in the formatted row${at}`);
      assert.equal(await fillAt(2, 5), back, `F3 unformatted${at}`);
    }
    // To every query the shaded cells are empty: a selection over them counts one value.
    await page.locator('#grid').press('Control+Home');
    await page.locator('#grid').press('ArrowDown');
    await page.locator('#grid').press('Shift+End');
    await waitFor(page, () => /Count 1$/.test(document.querySelector('#stats .stat:not(.hint-text)')?.textContent ?? ''));
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('merged ranges are drawn and selected as one cell', { skip }, async () => {
  const file = join(dir.dir, 'Merged.xlsx');
  const s = (value, style) => ({ value, style });
  writeXlsx(
    file,
    [
      {
        name: 'Merged',
        cols: [{ min: 1, max: 5, width: 12.7109375 }],
        merges: ['A1:C1', 'B3:C5', 'E2:E3'],
        rows: [
          [s('Quarterly report', 6), 'hidden b1', null, 'd1'],
          ['a2', 'b2', 'c2', 'd2', s('tall', 3)],
          ['a3', s('Block', 1), 'hidden c3', 'd3'],
          ['a4', null, null, 'd4'],
          ['a5', null, null, 'd5'],
          ['a6', 'b6', 'c6', 'd6', 'e6'],
        ],
      },
    ],
    { styles: STYLED },
  );
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    await waitFor(page, () => window.__lumacelTest.frame().cells.some((c) => c.merge));
    const f = await frame(page);
    const merged = f.cells.filter((c) => c.merge).map((c) => [c.r, c.c, c.text, ...c.merge]);
    assert.deepEqual(merged.sort(), [
      [0, 0, 'Quarterly report', 0, 2],
      [1, 4, 'tall', 2, 4],
      [2, 1, 'Block', 4, 2],
    ]);
    const texts = f.cells.map((c) => c.text);
    assert.ok(!texts.includes('hidden b1') && !texts.includes('hidden c3'), 'covered values are not drawn');
    await page.screenshot({ path: '/tmp/lm/merged-light.png' });
    const box = (row, col) => cellBox(f, row, col);
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') {
        await toggleTheme(page, 'dark');
        await page.screenshot({ path: '/tmp/lm/merged-dark.png' });
      }
      const at = ` (${theme})`;
      // B3:C5 is filled as one: its fill reaches C5, with no grid line inside it.
      const fill = await pixel(page, box(2, 1).x + 3, box(2, 1).y + 3);
      assert.equal(await pixel(page, box(4, 2).x + 20, box(4, 2).y + 12), fill, `fill reaches C5${at}`);
      assert.equal(await pixel(page, box(3, 1).x + box(3, 1).w - 0.5, box(3, 1).y + 12), fill, `no line between B4 and C4${at}`);
      // Its value sits at the bottom (the default vertical alignment), not in row 3.
      const ink = (b) => inked(page, b.x + 4, b.y + 5, b.x + b.w - 4, b.y + 19);
      assert.ok((await ink(box(4, 1))) > 10, `the value in the merge's last row${at}`);
      // The centred title is drawn across A1:C1's middle, beyond A's width.
      const a1 = box(0, 0);
      const c1 = box(0, 2);
      assert.ok((await inked(page, a1.x + a1.w + 2, a1.y + 4, c1.x - 2, a1.y + 20)) > 20, `title across B1${at}`);
      assert.equal(await inked(page, a1.x + 2, a1.y + 4, a1.x + 12, a1.y + 20), 0, `title centred${at}`);
    }
    // Clicking C4 selects B3:C5 as one cell; moving right leaves it to D3, down to B6.
    const origin = await page.locator('#grid').boundingBox();
    const click = (b) => page.mouse.click(origin.x + b.x + 10, origin.y + b.y + 10);
    await click(box(3, 2));
    const sel = () => page.evaluate(() => {
      const s = window.__lumacelTest.state();
      return [s.active.r, s.active.c, document.getElementById('ref').textContent];
    });
    await waitFor(page, () => window.__lumacelTest.state().active?.c === 1);
    assert.deepEqual(await sel(), [2, 1, 'B3']);
    await page.locator('#grid').press('ArrowRight');
    assert.deepEqual(await sel(), [2, 3, 'D3']);
    await page.locator('#grid').press('ArrowLeft');
    assert.deepEqual(await sel(), [2, 1, 'B3']);
    await page.locator('#grid').press('ArrowDown');
    assert.deepEqual(await sel(), [5, 1, 'B6']);
    // A range reaching into the merge takes all of it: A4 to B4 counts the five values
    // of A3:C5 (the hidden one under the merge included), not the one of A4:B4.
    await click(box(3, 0));
    await page.keyboard.down('Shift');
    await click(box(3, 1));
    await page.keyboard.up('Shift');
    await waitFor(page, () => /Count\s*5\b/.test(document.getElementById('stats').textContent));
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

const SIZED =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
  '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
  '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>' +
  '<font><sz val="20"/><name val="Calibri"/></font></fonts>' +
  '<fills count="2"><fill><patternFill patternType="none"/></fill>' +
  '<fill><patternFill patternType="gray125"/></fill></fills>' +
  '<borders count="1"><border/></borders>' +
  '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
  '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
  '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">' +
  '<alignment wrapText="1"/></xf></cellXfs></styleSheet>';

test('rows keep the file heights: large fonts and wrapped lines show whole', { skip }, async () => {
  const file = join(dir.dir, 'Row heights.xlsx');
  const s = (value, style) => ({ value, style });
  writeXlsx(
    file,
    [
      {
        name: 'Heights',
        cols: [{ min: 1, max: 3, width: 12.7109375 }],
        // 30 pt = 48 px, 45 pt = 72 px (three lines of the default font), 7.5 pt = 12 px.
        heights: { 0: 30, 1: 45, 2: 45, 4: 7.5 },
        rows: [
          ['Title row', 'b1'],
          [s('Big', 1), 'b2'],
          [s('alpha beta gamma delta epsilon zeta eta theta iota', 2), 'b3'],
          ['a4', 'b4'],
          ['a5', 'b5'],
          ['a6', 'b6'],
          ['a7', 'b7'],
        ],
      },
    ],
    { styles: SIZED },
  );
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    await waitFor(page, () => window.__lumacelTest.frame()?.heights?.[3] === 12);
    const f = await frame(page);
    assert.equal(f.row0Height, 48, 'the frozen row');
    assert.deepEqual(f.heights.slice(0, 6), [72, 72, 24, 12, 24, 24], 'rows 2 to 7');
    // Tops of the body rows under the 26 px header and the 48 px frozen row.
    const top = HEADER + 48;
    const tops = [top, top + 72, top + 144, top + 168, top + 180, top + 204];
    const x0 = GUTTER;
    const w = f.widths[0];
    // Click in the thin row 5 and in the lower half of the tall row 2.
    const origin = await page.locator('#grid').boundingBox();
    await page.mouse.click(origin.x + x0 + 20, origin.y + tops[3] + 6);
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 4);
    await page.mouse.click(origin.x + x0 + w + 20, origin.y + tops[0] + 60);
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 1);
    // The active cell goes out of the way of the probes.
    await page.mouse.click(origin.x + x0 + w + 20, origin.y + tops[5] + 12);
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 6);
    await page.screenshot({ path: '/tmp/lm/heights-light.png' });
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') {
        await toggleTheme(page, 'dark');
        await page.screenshot({ path: '/tmp/lm/heights-dark.png' });
      }
      const at = ` (${theme})`;
      const back = theme === 'dark' ? '#0a0a0a' : '#ffffff';
      const rule = theme === 'dark' ? '#262626' : '#e4e4e2';
      // Grid lines under each row at its own height, none where a 24 px row would end.
      const lineX = x0 + w + 30;
      for (const [i, y] of tops.slice(1).entries()) {
        assert.equal(await pixel(page, lineX, y - 1), rule, `line under row ${i + 2}${at}`);
      }
      assert.equal(await pixel(page, lineX, tops[0] + 23), back, `no line inside row 2${at}`);
      assert.equal(await pixel(page, lineX, HEADER + 47), rule === '#262626' ? '#3d3d3d' : '#c9c9c6',
        `the frozen row's line${at}`);
      // The 20 pt text stands higher than a 24 px row: ink in the row's upper part.
      const band = (y0, y1) => inked(page, x0 + 3, y0, x0 + w - 3, y1);
      assert.ok((await band(tops[0] + 30, tops[0] + 48)) > 20, `the large text's upper part${at}`);
      assert.ok((await band(tops[0] + 2, tops[0] + 22)) === 0, `the large text sits low${at}`);
      // The wrapped text shows three lines of 24 px.
      for (let line = 0; line < 3; line += 1) {
        const y = tops[1] + line * 24;
        assert.ok((await band(y + 6, y + 20)) > 10, `wrapped line ${line + 1}${at}`);
      }
    }
    const cells = (await frame(page)).cells;
    const wrapped = cells.find((c) => c.r === 2 && c.c === 0)?.text ?? '';
    assert.ok(wrapped.split('\n').length >= 3, `three lines or more: ${JSON.stringify(wrapped)}`);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

const BORDERED =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
  '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
  '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>' +
  '<fills count="2"><fill><patternFill patternType="none"/></fill>' +
  '<fill><patternFill patternType="gray125"/></fill></fills>' +
  '<borders count="6"><border/>' +
  '<border><left style="thin"><color indexed="64"/></left><right style="thin"><color indexed="64"/></right>' +
  '<top style="thin"><color indexed="64"/></top><bottom style="thin"><color indexed="64"/></bottom></border>' +
  '<border><bottom style="thick"><color rgb="FFFF0000"/></bottom></border>' +
  '<border><top style="double"><color rgb="FF0000FF"/></top></border>' +
  '<border><left style="dashed"><color rgb="FF00B050"/></left></border>' +
  '<border diagonalDown="1"><diagonal style="medium"><color rgb="FFFF0000"/></diagonal></border>' +
  '</borders>' +
  '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
  '<cellXfs count="6"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="2" xfId="0" applyBorder="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="3" xfId="0" applyBorder="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="4" xfId="0" applyBorder="1"/>' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="5" xfId="0" applyBorder="1"/>' +
  '</cellXfs></styleSheet>';

test('borders from the file: thin, thick, double and dashed edges in their colours', { skip }, async () => {
  const { darkColor } = await import('../../src/cell-looks.js');
  const file = join(dir.dir, 'Borders.xlsx');
  const s = (value, style) => ({ value, style });
  writeXlsx(
    file,
    [
      {
        name: 'Borders',
        gridlines: false,
        cols: [{ min: 1, max: 5, width: 12.7109375 }],
        rows: [
          ['head', 'b1', 'c1', 'd1'],
          ['a2', 'b2', 'c2', 'd2'],
          ['a3', s('boxed', 1), 'c3', s('dashed', 4)],
          ['a4', s('thick', 2), 'c4', 'd4'],
          ['a5', 'b5', 'c5', s(null, 5)],
          ['a6', s('double', 3), 'c6', 'd6'],
          ['a7', 'b7', 'c7', 'd7'],
        ],
      },
    ],
    { styles: BORDERED },
  );
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    await page.locator('#grid').press('Control+End');
    await waitFor(page, () => window.__lumacelTest.state().active?.r === 6);
    const f = await frame(page);
    const box = (row, col) => cellBox(f, row, col);
    // Under the frozen row B3 (rather than B2, whose top is the frozen row's line).
    const b2 = box(2, 1);
    const edgePixel = [Math.floor(b2.x + b2.w / 2), Math.floor(b2.y - 1)];
    const inkedAt = ([x, y]) => {
      const d = document.getElementById('grid').getContext('2d').getImageData(x, y, 1, 1).data;
      return d[0] < 40 && d[1] < 40 && d[2] < 40;
    };
    // Borders off (the default): once the looks are in and painted, no edge of the file shows.
    await waitFor(page, () => window.__lumacelTest.state().looks);
    const painted = await page.evaluate(() => window.__lumacelTest.state().paintCount);
    await page.locator('#grid').press('ArrowLeft'); // a paint after the looks arrived
    await waitFor(page, (n) => window.__lumacelTest.state().paintCount > n, painted);
    assert.equal(await page.evaluate(() => window.__lumacelTest.state().borders), false);
    assert.equal(await pixel(page, b2.x + b2.w / 2, b2.y - 1), '#ffffff', 'no border while the button is off');
    assert.equal(await pixel(page, b2.x + b2.w - 1, b2.y + b2.h / 2), '#ffffff', 'no right edge while off');
    // The Borders button (Ctrl+Shift+B) shows them.
    await page.locator('#grid').press('Control+Shift+B');
    await waitFor(page, inkedAt, edgePixel);
    await page.screenshot({ path: '/tmp/lm/borders-light.png' });
    for (const theme of ['light', 'dark']) {
      if (theme === 'dark') {
        await toggleTheme(page, 'dark');
        await page.screenshot({ path: '/tmp/lm/borders-dark.png' });
      }
      const at = ` (${theme})`;
      const dark = theme === 'dark';
      const expect = (hex) => {
        if (!dark) return hex;
        return `#${darkColor(hex).map((v) => v.toString(16).padStart(2, '0')).join('')}`;
      };
      const back = dark ? '#0a0a0a' : '#ffffff';
      const ink = dark ? '#f5f5f4' : '#000000';
      // A thin box in the grid's ink on the boundary pixels of B3.
      const mx = b2.x + b2.w / 2;
      const my = b2.y + b2.h / 2;
      assert.equal(await pixel(page, mx, b2.y - 1), ink, `top${at}`);
      assert.equal(await pixel(page, mx, b2.y + b2.h - 1), ink, `bottom${at}`);
      assert.equal(await pixel(page, b2.x - 1, my), ink, `left${at}`);
      assert.equal(await pixel(page, b2.x + b2.w - 1, my), ink, `right${at}`);
      assert.equal(await pixel(page, mx, b2.y + b2.h + 1), back, `thin stays thin${at}`);
      // A thick red bottom edge under B4: three pixels across the boundary.
      const b4 = box(3, 1);
      const yb = b4.y + b4.h;
      for (const dy of [-2, -1, 0]) {
        assert.ok(near(await pixel(page, b4.x + b4.w - 12, yb + dy), expect('#ff0000'), 6), `thick ${dy}${at}`);
      }
      assert.equal(await pixel(page, b4.x + b4.w - 12, yb + 2), back, `thick ends${at}`);
      // A double blue top edge over B6: two lines with the background between them.
      const b6 = box(5, 1);
      assert.ok(near(await pixel(page, b6.x + b6.w - 12, b6.y - 2), expect('#0000ff'), 6), `double, upper${at}`);
      assert.equal(await pixel(page, b6.x + b6.w - 12, b6.y - 1), back, `double, gap${at}`);
      assert.ok(near(await pixel(page, b6.x + b6.w - 12, b6.y), expect('#0000ff'), 6), `double, lower${at}`);
      // A dashed green left edge on D3: green pixels with gaps between them.
      const d2 = box(2, 3);
      const green = expect('#00b050');
      const dashes = await pixelsWhere(page, [d2.x - 1, d2.y, d2.x, d2.y + d2.h],
        new Function('c', `return ${JSON.stringify(rgbOf(green))}.every((v, i) => Math.abs(v - c[i]) < 40);`));
      assert.ok(dashes >= 8 && dashes <= d2.h - 4, `dashed: ${dashes} of ${d2.h}${at}`);
      // A red diagonal from D5's top-left corner down to its bottom-right, on an empty cell.
      const d5 = box(4, 3);
      const reddish = new Function('c', `return ${JSON.stringify(rgbOf(expect('#ff0000')))}.every((v, i) => Math.abs(v - c[i]) < 60);`);
      const onLine = await pixelsWhere(page, [d5.x + d5.w / 2 - 3, d5.y + d5.h / 2 - 3, d5.x + d5.w / 2 + 3, d5.y + d5.h / 2 + 3], reddish);
      assert.ok(onLine >= 3, `diagonal through the middle: ${onLine}${at}`);
      const offLine = await pixelsWhere(page, [d5.x + d5.w - 12, d5.y + 2, d5.x + d5.w - 2, d5.y + 8], reddish);
      assert.equal(offLine, 0, `nothing in the top-right corner${at}`);
    }
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});
