import assert from 'node:assert/strict';
import { test } from 'node:test';
import { layoutEntry, layoutFor, storeLayout, storedWidths } from '../../src/layout-memory.js';
import { createDocTab, createSheetView } from '../../src/sheet-state.js';
import { splitKeys } from '../../src/shortcuts.js';
import { clampZoom } from '../../src/zoom.js';

test('layout memory keeps the 60 most recently saved files', () => {
  let layouts = {};
  for (let i = 0; i < 61; i += 1) layouts = storeLayout(layouts, `/F${i}.xlsx`, { at: 1000 + i });
  assert.equal(Object.keys(layouts).length, 60);
  assert.equal(layoutFor(layouts, '/f0.xlsx'), null, 'least recently saved dropped');
  assert.equal(layoutFor(layouts, '/F1.XLSX').at, 1001);
  layouts = storeLayout(layouts, '/f1.xlsx', { at: 5000 });
  layouts = storeLayout(layouts, '/new.xlsx', { at: 5001 });
  assert.equal(layoutFor(layouts, '/f1.xlsx').at, 5000, 'a resaved file stays');
  assert.equal(layoutFor(layouts, '/f2.xlsx'), null);
});

test('a layout entry holds the sheet, freeze and user-set widths only', () => {
  const tab = createDocTab(
    {
      path: '/b.xlsx',
      sheets: [
        { index: 0, name: 'One' },
        { index: 2, name: 'Two' },
      ],
    },
    -1,
  );
  const one = createSheetView();
  one.userWidths.add(3);
  one.widths[3] = 150.6;
  one.widths[4] = 70; // automatic, not remembered
  const two = createSheetView();
  tab.views.set(0, one);
  tab.views.set(2, two);
  tab.sheet = 2;
  tab.freeze = false;
  assert.deepEqual(layoutEntry(tab, 77), {
    sheet: 'Two',
    freeze: false,
    widths: { One: { 3: 151 } },
    at: 77,
  });
});

test('stored widths are read for the same sheet name only', () => {
  const layout = { widths: { One: { 3: 151, x: 5, 4: -1 } } };
  assert.deepEqual(storedWidths(layout, 'One'), [[3, 151]]);
  assert.deepEqual(storedWidths(layout, 'Renamed'), []);
  assert.deepEqual(storedWidths(null, 'One'), []);
});

test('shortcut keys split into caps and separators', () => {
  assert.deepEqual(splitKeys('Ctrl+Tab / Ctrl+Shift+Tab'), [
    { key: 'Ctrl+Tab' },
    { sep: ' / ' },
    { key: 'Ctrl+Shift+Tab' },
  ]);
  assert.deepEqual(splitKeys('Ctrl+1 to Ctrl+9'), [
    { key: 'Ctrl+1' },
    { sep: ' to ' },
    { key: 'Ctrl+9' },
  ]);
  assert.deepEqual(splitKeys('F1 or Ctrl+/'), [{ key: 'F1' }, { sep: ' or ' }, { key: 'Ctrl+/' }]);
  assert.deepEqual(splitKeys('Ctrl+O'), [{ key: 'Ctrl+O' }]);
});

test('zoom clamps to 50%..300% in hundredths', () => {
  const cases = [
    [0.1, 0.5],
    [0.45, 0.5],
    [1.1000000001, 1.1],
    [3.4, 3],
    [Number.NaN, 1],
  ];
  for (const [input, expected] of cases) assert.equal(clampZoom(input), expected);
});
