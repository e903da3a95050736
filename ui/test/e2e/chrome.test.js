// Themes, zoom, dialogs, header fitting and the update banner, against `lumacel --serve`.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pixel } from '../support/canvas-probes.mjs';
import { writeSmall } from '../support/fixtures.mjs';
import {
  frame,
  openReader,
  skipReason,
  state,
  tempDir,
  waitFor,
} from '../support/harness.mjs';

const skip = skipReason;
let dir;

before(() => {
  if (skip) return;
  dir = tempDir('lumacel-chrome-');
});
after(() => dir?.cleanup());

const shown = (page) =>
  waitFor(
    page,
    () =>
      window.__lumacelTest.state().status?.done && window.__lumacelTest.frame()?.cells.length > 0,
  );

test('dark theme, grid lines, zoom and the shortcuts dialog', { skip }, async () => {
  const file = writeSmall(join(dir.dir, 'theme.xlsx'));
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    // The token left the address once read; the commands above still carried it.
    const address = new URL(page.url());
    assert.equal(address.searchParams.get('token'), null);
    assert.equal(address.searchParams.get('test'), '1');
    const grid = page.locator('#grid');
    const blank = [1000, 500];
    assert.equal(await pixel(page, ...blank), '#ffffff');
    assert.equal(await page.textContent('#theme-label'), 'Dark mode');

    await grid.press('Control+Shift+D');
    await waitFor(page, () => document.documentElement.dataset.theme === 'dark');
    assert.equal(await page.textContent('#theme-label'), 'Light mode');
    assert.equal(await page.evaluate(() => localStorage.getItem('theme')), 'dark');
    await waitFor(
      page,
      ([x, y]) => {
        const canvas = document.getElementById('grid');
        const d = canvas.getContext('2d').getImageData(x, y, 1, 1).data;
        return d[0] === 10 && d[1] === 10 && d[2] === 10;
      },
      blank,
    );
    await page.screenshot({ path: join(dir.dir, 'dark.png') });

    // The theme is remembered across a reload, which finds the token without the address.
    await page.reload();
    await shown(page);
    assert.equal(new URL(page.url()).searchParams.get('token'), null);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');

    // Grid lines: off with Ctrl+Shift+G (remembered as "0").
    await page.locator('#grid').press('Control+Shift+G');
    assert.equal(await page.getAttribute('#btn-grid', 'aria-pressed'), 'false');
    assert.equal(await page.evaluate(() => localStorage.getItem('gridlines')), '0');

    // Zoom: Ctrl+= enlarges by 10%, clamps at 50%, Ctrl+0 returns to 100%.
    await page.locator('#grid').press('Control+=');
    await waitFor(page, () => document.getElementById('toast').textContent === 'Zoom 110%');
    assert.equal((await state(page)).zoom, 1.1);
    assert.equal(await page.evaluate(() => localStorage.getItem('zoom')), '1.1');
    assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '1.1');
    for (let i = 0; i < 8; i += 1) await page.keyboard.press('Control+-');
    await waitFor(page, () => document.getElementById('toast').textContent === 'Zoom 50%');
    assert.equal((await state(page)).zoom, 0.5);
    await page.keyboard.press('Control+0');
    await waitFor(page, () => document.getElementById('toast').textContent === 'Zoom 100%');
    assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '');

    // Shortcuts: F1 opens the dialog, Esc closes it and the grid has the focus again.
    await page.keyboard.press('F1');
    const keys = page.locator('#keys');
    await keys.waitFor({ state: 'visible' });
    assert.equal(await keys.getAttribute('aria-label'), 'Keyboard shortcuts');
    const sections = await page.locator('#keys .keys-section h3').allTextContents();
    assert.deepEqual(sections, [
      'Files',
      'Move',
      'Select',
      'Copy',
      'Find, filter and sort',
      'View',
    ]);
    assert.equal(await page.locator('#keys .keys-row').count(), 36);
    const tabRow = page.locator('#keys .keys-row', { hasText: 'Next / previous file' });
    assert.deepEqual(await tabRow.locator('kbd').allTextContents(), ['Ctrl+Tab', 'Ctrl+Shift+Tab']);
    assert.equal(
      await page.evaluate(() => document.activeElement.closest('[data-close]') !== null),
      true,
    );
    await page.keyboard.press('Control+Shift+D');
    assert.equal(
      await page.evaluate(() => document.documentElement.dataset.theme),
      'dark',
      'shortcuts are not handled while a dialog is open',
    );
    await page.keyboard.press('Escape');
    await keys.waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'grid');
    await page.keyboard.press('?');
    await keys.waitFor({ state: 'visible' });
    await page.mouse.click(5, 5);
    await keys.waitFor({ state: 'hidden' });

    // Developer information: deployment data, no portrait.
    await page.click('#btn-dev');
    await page.locator('#devinfo').waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#devinfo .dev-role'), 'Developer · Lumacel Reader');
    assert.equal(await page.textContent('#devinfo .dev-product'), 'Lumacel Reader V2.2');
    assert.equal(await page.locator('#devinfo img').count(), 0);
    assert.equal(
      await page.locator('#devinfo button[aria-label="Copy reader-team@example.com"]').count(),
      1,
    );
    await page.keyboard.press('Escape');
    await page.locator('#devinfo').waitFor({ state: 'hidden' });
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('the header keeps one line and the brand as the window narrows', { skip }, async () => {
  const file = writeSmall(join(dir.dir, 'Quarterly figures.xlsx'));
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    const classes = () => page.getAttribute('#bar', 'class');
    const height = () => page.evaluate(() => document.getElementById('bar').offsetHeight);
    // A label kept only for screen readers is a 1 px box.
    const labelShown = () =>
      page.evaluate(() => document.getElementById('excel-label').getBoundingClientRect().width > 1);
    // The full window shows every label; narrower ones drop labels before the brand, and
    // the bar never grows a second line.
    assert.doesNotMatch(await classes(), /icons|no-file|compact/);
    assert.equal(await labelShown(), true);
    await page.setViewportSize({ width: 1100, height: 800 });
    await waitFor(page, () => document.getElementById('bar').classList.contains('icons'));
    assert.equal(await labelShown(), false);
    assert.equal(await page.locator('#brand').isVisible(), true);
    assert.equal(await height(), 44);
    await page.setViewportSize({ width: 860, height: 600 });
    await waitFor(page, () => document.getElementById('bar').classList.contains('icons'));
    assert.equal(await page.locator('#brand').isVisible(), true);
    assert.equal(await height(), 44);
    await page.screenshot({ path: '/tmp/lm/narrow-header.png' });
    await page.setViewportSize({ width: 1440, height: 900 });
    await waitFor(page, () => !/icons|no-file|compact/.test(document.getElementById('bar').className));
  } finally {
    await r.close();
  }
});

test('a save seen by two checks in a row updates to the new version', { skip }, async () => {
  const file = writeSmall(join(dir.dir, 'changing.xlsx'));
  const r = await openReader({ file });
  const { page } = r;
  try {
    await shown(page);
    await page.evaluate(() => {
      window.__texts = [];
      const watch = (id) =>
        new MutationObserver(() => {
          const text = document.getElementById(id).textContent;
          if (text) window.__texts.push([id, text, performance.now()]);
        }).observe(document.getElementById(id), {
          childList: true,
          characterData: true,
          subtree: true,
        });
      watch('changed-text');
      watch('toast');
    });
    const written = await page.evaluate(() => performance.now());
    writeSmall(file, ['zeta', 42, 1, 'new row']);
    const texts = await waitFor(
      page,
      () => {
        const t = window.__texts;
        return (
          t.some(
            ([id, text]) => id === 'toast' && text.startsWith('Updated to the version saved at '),
          ) && t
        );
      },
      undefined,
      20000,
    );
    const banner = texts.find(([id]) => id === 'changed-text');
    assert.match(banner[1], /^The file was saved at .+\. Updating to the new version$/);
    assert.ok(
      banner[2] - written >= 2900,
      `acted ${banner[2] - written} ms after the save, after a second check`,
    );
    const f = await waitFor(page, () => {
      const fr = window.__lumacelTest.frame();
      return fr?.cells.some((c) => c.text === 'zeta') && fr;
    });
    assert.ok(f.cells.some((c) => c.r === 4 && c.c === 1 && c.text === '42'));
    assert.equal((await state(page)).docs.length, 1, 'the tab was replaced in place');
    assert.equal(await page.locator('#changed').isVisible(), false);
    assert.equal(await page.locator('#stale').isVisible(), false);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});
