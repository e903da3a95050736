import assert from 'node:assert/strict';
import { test } from 'node:test';
import { darkColor, hsl, lookFont, prepareLooks, themedColor } from '../../src/cell-looks.js';

test('dark theme turns lightness over and keeps hue and saturation', () => {
  const cases = [
    // [workbook colour, what it is]
    ['#fff2cc', 'light yellow fill'],
    ['#d9e1f2', 'light blue fill'],
    ['#c00000', 'dark red text'],
    ['#1f4e78', 'dark blue fill'],
    ['#70ad47', 'green accent'],
  ];
  for (const [hex, what] of cases) {
    const [h, s, l] = hsl(hex);
    const rgb = darkColor(hex);
    const [h2, s2, l2] = hsl(`#${rgb.map((v) => v.toString(16).padStart(2, '0')).join('')}`);
    assert.ok(Math.abs(h2 - h) < 3, `${what}: hue ${h} became ${h2}`);
    assert.ok(Math.abs(s2 - s) < 0.06, `${what}: saturation ${s} became ${s2}`);
    assert.ok(Math.abs(l2 - (0.04 + (1 - l) * 0.92)) < 0.01, `${what}: lightness ${l} became ${l2}`);
  }
  // White fills become the dark sheet, black text the light ink.
  assert.deepEqual(darkColor('#ffffff'), [10, 10, 10]);
  assert.deepEqual(darkColor('#000000'), [245, 245, 245]);
  // Light fills stay darker than dark text on them, in either theme.
  const fill = hsl('#fff2cc')[2];
  const text = hsl('#c00000')[2];
  assert.ok(fill > text);
  const dark = (hex) => hsl(`#${darkColor(hex).map((v) => v.toString(16).padStart(2, '0')).join('')}`)[2];
  assert.ok(dark('#fff2cc') < dark('#c00000'));
});

test('light theme keeps workbook colours as they are; absent colours stay absent', () => {
  assert.equal(themedColor('#4472c4', false), 'rgb(68, 114, 196)');
  assert.equal(themedColor(null, true), null);
  assert.equal(themedColor('not a colour', false), null);
});

test('looks become canvas fonts, alignments and indents', () => {
  const family = '"IBM Plex Sans", sans-serif';
  const [plain, title, indented, odd] = prepareLooks(
    [
      {},
      { bold: true, italic: true, size: 14, color: '#c00000', fill: '#d9e1f2', h: 'center', v: 'top', wrap: true },
      { indent: 2, h: 'left', underline: true, strike: true },
      { h: 'sideways', v: 'middle', indent: -1 },
    ],
    family,
    false,
  );
  assert.equal(plain, null);
  assert.equal(title.font, `italic 600 17px ${family}`);
  assert.equal(title.color, 'rgb(192, 0, 0)');
  assert.equal(title.fill, 'rgb(217, 225, 242)');
  assert.deepEqual([title.h, title.v, title.wrap], ['center', 'top', true]);
  assert.equal(indented.font, `400 13px ${family}`);
  assert.equal(indented.boldFont, `600 13px ${family}`);
  assert.deepEqual([indented.indent, indented.underline, indented.strike], [18, true, true]);
  assert.deepEqual([odd.h, odd.v, odd.indent], [null, 'bottom', 0]);
  assert.equal(lookFont({ size: 400 }, 'x'), '400 40px x', 'sizes are capped');
});

test('border edges: only known styles, their strokes, and colours in the theme', () => {
  const raw = [
    {
      borders: {
        left: { style: 'thin' },
        right: { style: 'thick', color: '#ff0000' },
        top: { style: 'double', color: '#000000' },
        bottom: { style: 'sideways' },
        diagonalDown: { style: 'medium', color: '#0000ff' },
      },
    },
    { borders: { bottom: { style: 'bogus' } } },
  ];
  const [light, nothing] = prepareLooks(raw, 'x', false);
  assert.deepEqual(light.borders.left, { width: 1, dash: [], color: null }, 'automatic colour');
  assert.deepEqual(light.borders.right, { width: 3, dash: [], color: 'rgb(255, 0, 0)' });
  assert.equal(light.borders.top.double, true);
  assert.equal(light.borders.bottom, undefined, 'an unknown style draws nothing');
  assert.equal(nothing.borders, null);
  assert.deepEqual(light.borders.diagonalDown, { width: 2, dash: [], color: 'rgb(0, 0, 255)' }, 'a diagonal');
  assert.equal(light.borders.diagonalUp, undefined);
  const [dark] = prepareLooks(raw, 'x', true);
  assert.equal(dark.borders.top.color, themedColor('#000000', true), 'black lines turn light');
  assert.equal(dark.borders.left.color, null);
  for (const style of ['hair', 'dotted', 'dashed', 'dashDot', 'dashDotDot', 'mediumDashed',
    'mediumDashDot', 'mediumDashDotDot', 'slantDashDot']) {
    const [look] = prepareLooks([{ borders: { top: { style } } }], 'x', false);
    assert.ok(look.borders.top.dash.length >= 2, `${style} is dashed`);
  }
});
