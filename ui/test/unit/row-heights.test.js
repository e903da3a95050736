import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bodyTop, clampTop, rowsEndingAt, topForRow, visibleRows } from '../../src/geometry.js';
import { wrapLines } from '../../src/grid-paint.js';
import { RowHeights, RowLayout, pointsToPixels } from '../../src/row-heights.js';

const m = { rowHeight: 24, headerHeight: 26, gutterWidth: 72 };

test('file heights in points become grid pixels scaled like the text', () => {
  const cases = [
    [15, 24, 'the default row is the grid row'],
    [30, 48, 'twice as high'],
    [12.75, 20, 'a smaller default font'],
    [409.5, 655, 'the highest row'],
    [0.5, 2, 'a sliver still shows'],
  ];
  for (const [points, px, name] of cases) assert.equal(pointsToPixels(points, 24), px, name);
  assert.equal(pointsToPixels(30, 30), 60, 'follows the grid row height');
});

/** A seeded sequence, so a failure repeats. */
function random(seed) {
  let x = seed;
  return () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x / 2147483648;
  };
}

test('a sparse layout answers as a row-by-row list of heights would', () => {
  const next = random(7);
  const total = 600;
  const naive = new Array(total).fill(24);
  const rows = [];
  const px = [];
  for (let r = 0; r < total; r += 1) {
    if (next() < 0.15) {
      naive[r] = 2 + Math.floor(next() * 120);
      rows.push(r);
      px.push(naive[r]);
    }
  }
  const layout = new RowLayout(24, rows, px);
  const span = (a, b) => naive.slice(a, b).reduce((s, h) => s + h, 0);
  for (let i = 0; i < 400; i += 1) {
    const a = Math.floor(next() * 500);
    const b = a + Math.floor(next() * 90);
    assert.equal(layout.height(a), naive[a], `height ${a}`);
    assert.equal(layout.span(a, b), span(a, b), `span ${a}..${b}`);
    assert.equal(layout.span(b, a) + span(a, b), 0, `span ${b}..${a}`);
    const dy = Math.floor(next() * span(a, b + 1));
    let r = a;
    while (span(a, r + 1) <= dy) r += 1;
    assert.equal(layout.rowAt(a, dy), r, `row at ${dy} below ${a}`);
    if (a > 0) {
      const up = -1 - Math.floor(next() * span(0, a));
      let u = a - 1;
      while (u > 0 && -span(u, a) > up) u -= 1;
      assert.equal(layout.rowAt(a, up), u, `row at ${up} above ${a}`);
    }
    const room = 100 + Math.floor(next() * 700);
    let down = 0;
    while (span(a, a + down + 1) <= room) down += 1;
    assert.equal(layout.fit(a, room, 1), Math.max(1, down), `fit from ${a} in ${room}`);
    let upward = 0;
    while (a - upward >= 0 && span(a - upward, a + 1) <= room) upward += 1;
    assert.equal(layout.fit(a, room, -1), Math.max(1, upward), `fit up to ${a} in ${room}`);
  }
  assert.equal(layout.span(0, total + 1000), span(0, total) + 1000 * 24, 'rows past the last');
});

test('heights arriving in parts, out of order or repeated give one layout; the last word counts', () => {
  const parts = new RowHeights();
  parts.add([1, 5], [30, 15]);
  assert.equal(parts.layout(24).height(1), 48, 'a layout taken before the rest arrived');
  parts.add([9, 3], [45, 7.5]); // steps back
  parts.add([5], [60]); // row 5 again
  const whole = new RowHeights();
  whole.add([1, 3, 5, 9], [30, 7.5, 60, 45]);
  const a = parts.layout(24);
  const b = whole.layout(24);
  for (let r = 0; r < 12; r += 1) assert.equal(a.height(r), b.height(r), `row ${r}`);
  assert.deepEqual([a.height(3), a.height(5), a.height(9)], [12, 96, 72]);
  assert.equal(parts.layout(24), a, 'kept while nothing new arrived');
  assert.equal(parts.count, 5);

  // The file's default height moves every other row; rows of that height add nothing.
  const sized = new RowHeights();
  sized.setDefault(12.75);
  sized.add([2, 4], [12.75, 30]);
  const layout = sized.layout(24);
  assert.deepEqual([layout.height(0), layout.height(2), layout.height(4)], [20, 20, 48]);
  assert.equal(layout.rows.length, 1);
  for (const bad of [[[-1], [30]], [[1.5], [30]], [[6], [0]], [[7], [NaN]]]) sized.add(...bad);
  assert.equal(sized.layout(24).rows.length, 1, 'nonsense entries are left out');
});

test('screen geometry with rows of their own height', () => {
  // Row 0 of 48 px frozen under the header; rows 3 and 4 of 100 px.
  const layout = new RowLayout(24, [0, 3, 4], [48, 100, 100]);
  assert.equal(bodyTop(m, true, layout), 26 + 48);
  assert.equal(bodyTop(m, false, layout), 26);
  const height = 26 + 48 + 24 * 2 + 100 + 50; // rows 1-3 whole, row 4 cut
  assert.equal(visibleRows(height, m, true, layout, 1), 3);
  assert.equal(visibleRows(height, m, true, layout, 5), Math.floor((height - 74) / 24));
  assert.equal(rowsEndingAt(height, m, true, layout, 4), 1, 'two tall rows do not fit together');
  assert.equal(rowsEndingAt(height, m, true, layout, 9), 5, 'rows 5-9; row 4 no longer fits');
  // Bringing row 4 into view puts it at the bottom: the rows that fit above it stay shown.
  assert.equal(topForRow(4, 1, 3, true, rowsEndingAt(height, m, true, layout, 4)), 4);
  const rows = 10;
  assert.equal(clampTop(50, rows, rowsEndingAt(height, m, true, layout, rows - 1), true), 5);
  // Without heights of its own the grid keeps its arithmetic.
  assert.equal(visibleRows(900, m, true), 35);
  assert.equal(visibleRows(900, m, true, new RowLayout(24), 1), 35);
});

test('wrapped texts break at line breaks, between words and inside long words', () => {
  const measure = { width: (_font, text) => text.length * 10 };
  const cases = [
    ['one two three', 80, ['one two', 'three']],
    ['one two three', 200, ['one two three']],
    ['first\nsecond line', 200, ['first', 'second line']],
    ['a\r\n\r\nb', 200, ['a', '', 'b']],
    ['abcdefghijkl xy', 50, ['abcde', 'fghij', 'kl xy']],
    ['  lead', 200, ['  lead']],
  ];
  for (const [text, room, lines] of cases) {
    assert.deepEqual(wrapLines(measure, '13px x', text, room, 99), lines, JSON.stringify(text));
  }
  assert.deepEqual(wrapLines(measure, '13px x', 'aa bb cc dd', 20, 2), ['aa', 'bb'], 'at most');
  assert.deepEqual(wrapLines(measure, '13px x', 'x'.repeat(100000), 20, 3), ['xx', 'xx', 'xx']);
});
