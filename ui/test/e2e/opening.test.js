// The start page, the recent list, opening files and the problem panel, in a real browser
// against `lumacel --serve`.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { writeSmall } from '../support/fixtures.mjs';
import {
  REPO_DIR,
  frame,
  openReader,
  skipReason,
  state,
  tempDir,
  waitFor,
} from '../support/harness.mjs';

const skip = skipReason;
let dir;
let small;
let other;

before(() => {
  if (skip) return;
  dir = tempDir('lumacel-open-');
  small = writeSmall(join(dir.dir, 'Small Book.xlsx'));
  other = writeSmall(join(dir.dir, 'other.xlsx'), ['delta', 4, 5, 'x']);
});
after(() => dir?.cleanup());

/** Opens a path the way a user does in a browser: Ctrl+O, type the path, Enter. */
async function openByPath(page, path) {
  await page.locator('#grid, body').first().press('Control+o');
  const input = page.locator('#open-path-input');
  await input.waitFor({ state: 'visible' });
  await input.fill(path);
  await input.press('Enter');
}

const documentShown = (page, name) =>
  waitFor(
    page,
    (n) => {
      const s = window.__lumacelTest.state();
      const f = window.__lumacelTest.frame();
      return (
        s.status?.done &&
        f &&
        f.cells.length > 0 &&
        document.getElementById('file').textContent === n
      );
    },
    name,
  );

test('the start page shows its structure and then the recent list', { skip }, async () => {
  const r = await openReader();
  const { page } = r;
  try {
    assert.equal(await page.title(), 'Lumacel Reader V2.2');
    await page.locator('#start').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#start h1').textContent(), 'Drop a workbook to read it.');
    assert.equal((await page.locator('#open').textContent()).trim(), 'Open file');
    assert.match(
      await page.locator('#drop').textContent(),
      /or drop \.xlsx, \.xlsm, \.xlsb or \.xls here/,
    );
    for (const id of [
      'cellbar',
      'gridwrap',
      'tabs',
      'status',
      'badge',
      'find',
      'btn-grid',
      'btn-excel',
      'filetabs',
    ]) {
      assert.equal(
        await page.locator(`#${id}`).isVisible(),
        false,
        `${id} hidden on the start page`,
      );
    }
    assert.equal(await page.locator('#recent').isVisible(), false, 'no recent files yet');
    assert.equal(
      await page.getAttribute('#grid', 'aria-label'),
      'Sheet cells. Use arrow keys to move, Shift to select, Ctrl+C to copy.',
    );

    const book = writeSmall(join(dir.dir, 'Recent Book.xlsx'));
    await openByPath(page, book);
    await documentShown(page, 'Recent Book.xlsx');
    await page.keyboard.press('Control+w');
    await page.locator('#recent').waitFor({ state: 'visible' });
    const row = page.locator('#recent-rows tr').first();
    assert.equal(await row.getAttribute('title'), book);
    const cells = await row.locator('td').allTextContents();
    assert.equal(cells[0], 'Recent Book.xlsx');
    assert.equal(cells[1], '0.0 MB');
    assert.match(cells[2], /^Opened /);

    // Saved again since it was opened here: the row says "Updated" and when it was saved.
    await new Promise((done) => setTimeout(done, 1100));
    writeSmall(book, ['epsilon', 9, 9, 'y']);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.locator('#recent-rows tr .chip').first().waitFor();
    assert.equal(await page.locator('#recent-rows tr .chip').first().textContent(), 'Updated');
    assert.equal(
      await page.locator('#recent-rows tr .chip').first().getAttribute('title'),
      'Saved since you last opened it here. Opening it shows the new version.',
    );
    assert.match((await row.locator('td').allTextContents())[2], /^Saved /);

    // A file that is gone stays listed as "Not found".
    const gone = join(dir.dir, 'gone.xlsx');
    writeSmall(gone);
    await openByPath(page, gone);
    await documentShown(page, 'gone.xlsx');
    await page.keyboard.press('Control+w');
    rmSync(gone);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    const missing = page.locator('#recent-rows tr.missing');
    await missing.waitFor();
    assert.equal((await missing.locator('td').allTextContents())[1], 'Not found');

    // Clicking a recent row opens it.
    await page.locator('#recent-rows tr', { hasText: 'Recent Book.xlsx' }).click();
    await documentShown(page, 'Recent Book.xlsx');
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('the path given at start opens at once, with its chrome', { skip }, async () => {
  const r = await openReader({ file: small });
  const { page } = r;
  try {
    await documentShown(page, 'Small Book.xlsx');
    assert.equal(await page.getAttribute('#file', 'title'), small);
    assert.equal(await page.locator('#start').isVisible(), false);
    assert.equal(await page.textContent('#badge'), 'Read-only');
    assert.equal((await page.textContent('#btn-excel')).trim(), 'Open with default app');
    assert.equal(await page.locator('#filetabs [role=tab]').count(), 1);
    const sheetTabs = await page.locator('#tabs [role=tab]').allTextContents();
    assert.deepEqual(sheetTabs, ['Data4 rows', 'Second']);
    assert.equal(await page.getAttribute('#tabs [role=tab] >> nth=0', 'aria-selected'), 'true');
    assert.equal(await page.textContent('#load'), 'All rows loaded');
    assert.match(await page.textContent('#saved'), /^File saved /);
    assert.equal(await page.textContent('#stats'), '4 rows by 4 columns');
    assert.equal(await page.textContent('#ref'), 'A2');
    const texts = (await frame(page)).cells.map((c) => `${c.r}:${c.c}:${c.text}`);
    for (const expected of ['0:0:Name', '1:0:alpha', '2:1:2.5', '3:1:TRUE', '3:2:#DIV/0!']) {
      assert.ok(texts.includes(expected), `${expected} in ${texts}`);
    }
    // Clicking a sheet tab shows that sheet.
    await page.locator('#tabs [role=tab]', { hasText: 'Second' }).click();
    await waitFor(
      page,
      () =>
        window.__lumacelTest.state().sheet === 1 &&
        window.__lumacelTest.frame()?.cells.some((c) => c.text === 'one column'),
    );
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('problem panels for a text file named .xlsx and for a missing file', { skip }, async () => {
  const fake = join(dir.dir, 'notes.xlsx');
  writeFileSync(fake, 'These are plain notes, not a workbook.\n');
  const r = await openReader({ file: fake });
  const { page } = r;
  try {
    const panel = page.locator('#problem');
    await panel.waitFor({ state: 'visible' });
    assert.equal(await panel.getAttribute('role'), 'alert');
    assert.equal(await page.textContent('#problem-title'), "Lumacel can't read this file directly");
    assert.equal(
      await page.textContent('#problem-text'),
      "It isn't a plain Excel file. It may be protected, or it may be damaged. " +
        "Reading it needs Excel on Windows, which isn't available here.",
    );
    assert.match(await page.textContent('#problem-detail'), /^File starts with:/);
    assert.equal(await page.locator('#problem-excel').isVisible(), false);
    assert.equal(await page.locator('#password-row').isVisible(), false);
    assert.equal(await page.locator('#auto-row').isVisible(), false);
    assert.equal((await page.textContent('#problem-open')).trim(), 'Open with default app');
    assert.equal(await page.locator('#problem-open').isVisible(), true);
    assert.equal(await page.textContent('#file'), '');

    await openByPath(page, join(dir.dir, 'no such book.xlsx'));
    await waitFor(
      page,
      () => document.getElementById('problem-title').textContent === 'This file could not be found',
    );
    assert.equal(
      await page.textContent('#problem-text'),
      'It may have been moved or deleted, or the network share may be unavailable.',
    );
    assert.equal(await page.locator('#problem-detail').isVisible(), false, 'no detail line');
    assert.equal(await page.locator('#problem-open').isVisible(), false, 'no open button');
    assert.equal(await page.locator('#problem-excel').isVisible(), false);

    // Opening a good file afterwards hides the panel.
    await openByPath(page, small);
    await documentShown(page, 'Small Book.xlsx');
    assert.equal(await panel.isVisible(), false);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('two files in tabs: switching, reopening and closing', { skip }, async () => {
  const r = await openReader({ file: small });
  const { page } = r;
  try {
    await documentShown(page, 'Small Book.xlsx');
    await openByPath(page, other);
    await documentShown(page, 'other.xlsx');
    const tabs = page.locator('#filetabs [role=tab]');
    assert.equal(await tabs.count(), 2);
    assert.equal(await page.getAttribute('#filetabs', 'aria-label'), 'Open files');
    assert.equal(await tabs.nth(1).getAttribute('aria-selected'), 'true');
    assert.equal(
      await page.getAttribute('#filetabs .x >> nth=0', 'aria-label'),
      'Close Small Book.xlsx',
    );
    assert.equal(await page.getAttribute('#filetabs .plus', 'title'), 'Open another file (Ctrl+O)');
    assert.ok((await frame(page)).cells.some((c) => c.text === 'delta'));

    await tabs.nth(0).locator('.name').click();
    await waitFor(
      page,
      () =>
        document.getElementById('file').textContent === 'Small Book.xlsx' &&
        !window.__lumacelTest.frame().cells.some((c) => c.text === 'delta'),
    );
    assert.equal(await tabs.nth(0).getAttribute('aria-selected'), 'true');

    // Opening a file that is already open (paths compare case-insensitively) only switches.
    await openByPath(page, other.toUpperCase());
    await waitFor(page, () => document.getElementById('file').textContent === 'other.xlsx');
    await waitFor(
      page,
      () =>
        document.getElementById('toast').textContent ===
        'That file is already open, and it is up to date',
    );
    assert.equal(await tabs.count(), 2);

    // Ctrl+Tab wraps to the first file; Ctrl+W closes the current one.
    await page.locator('#grid').press('Control+Tab');
    await waitFor(page, () => document.getElementById('file').textContent === 'Small Book.xlsx');
    await page.locator('#filetabs .x').nth(0).click();
    await waitFor(
      page,
      () =>
        document.getElementById('file').textContent === 'other.xlsx' &&
        window.__lumacelTest.frame()?.cells.some((c) => c.text === 'delta'),
    );
    assert.equal(await tabs.count(), 1);
    await page.keyboard.press('Control+w');
    await page.locator('#start').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#filetabs').isVisible(), false);
    assert.equal(await page.textContent('#file'), '');
    await page.locator('#recent-rows tr', { hasText: 'other.xlsx' }).waitFor();
    assert.equal((await state(page)).docs.length, 0);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('a workbook saved with a password: a wrong one, then the right one', { skip }, async () => {
  const protectedBook = join(REPO_DIR, '..', 'shared', 'corpus', 'encrypted', 'poi__protected_passtika.xlsx');
  if (!existsSync(protectedBook)) return;
  const r = await openReader({ file: protectedBook });
  const { page } = r;
  try {
    const panel = page.locator('#problem');
    await panel.waitFor({ state: 'visible' });
    assert.equal(await page.textContent('#problem-title'), 'This workbook needs a password');
    assert.equal(await page.textContent('#problem-text'), 'Type its password to open it here.');
    assert.equal(await page.textContent('#problem-detail'), 'encrypted workbook');
    assert.equal(await page.locator('#password-row').isVisible(), true);
    assert.equal((await page.textContent('#problem-excel')).trim(), 'Open');

    const password = page.locator('#password');
    await password.fill('not the password');
    await password.press('Enter');
    await waitFor(
      page,
      () =>
        !document.getElementById('problem').hidden &&
        document.getElementById('problem-detail').textContent === 'That password is not correct',
    );
    assert.equal(await password.inputValue(), '', 'the field is emptied');

    await password.fill('tika');
    await page.locator('#problem-excel').click();
    await documentShown(page, 'poi__protected_passtika.xlsx');
    assert.equal(await panel.isVisible(), false);
    assert.equal(await page.textContent('#badge'), 'Password-protected');
    const cells = (await frame(page)).cells;
    assert.ok(cells.length > 0);
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});

test('a password-protected workbook saved again asks for its password to update', { skip }, async () => {
  const corpus = join(REPO_DIR, '..', 'shared', 'corpus', 'encrypted');
  const first = join(corpus, 'poi__protected_passtika.xlsx');
  const second = join(corpus, 'exceldatareader__agile_AES128_SHA1_CBC_pwd_password.xlsx');
  if (!existsSync(first) || !existsSync(second)) return;
  const book = join(dir.dir, 'locked.xlsx');
  copyFileSync(first, book);
  const r = await openReader({ file: book });
  const { page } = r;
  try {
    const panelPassword = page.locator('#password');
    await panelPassword.waitFor({ state: 'visible' });
    await panelPassword.fill('tika');
    await panelPassword.press('Enter');
    await documentShown(page, 'locked.xlsx');

    copyFileSync(second, book);
    const password = page.locator('#changed-password');
    await password.waitFor({ state: 'visible', timeout: 20000 });
    assert.match(
      await page.textContent('#changed-text'),
      /^The file was saved at .+\. Type its password to update to the new version\.$/,
    );

    await password.fill('not the password');
    await password.press('Enter');
    await waitFor(page, () =>
      /^That password is not correct\. Type the password of the version saved at /.test(
        document.getElementById('changed-text').textContent,
      ),
    );
    assert.equal(await password.inputValue(), '', 'the field is emptied');
    assert.equal(await password.isVisible(), true);

    await password.fill('password');
    await page.locator('#changed-reload').click();
    await waitFor(page, () => {
      const fr = window.__lumacelTest.frame();
      return fr?.cells.some((c) => c.text === 'Password: password');
    });
    await page.locator('#changed').waitFor({ state: 'hidden' });
    assert.equal((await state(page)).docs.length, 1, 'the tab was replaced in place');
    assert.equal(await page.textContent('#badge'), 'Password-protected');
    assert.deepEqual(r.errors, []);
  } finally {
    await r.close();
  }
});
