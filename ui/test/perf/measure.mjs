// Measures the grid at 1440 × 900 with 1,000,000-row sheets (numbers are printed, never
// asserted): first rows painted after an open, one paint with the visible blocks cached
// (median over 100 frames) and the frames of paging down.
//   node test/perf/measure.mjs    (LUMACEL_BIN / LUMACEL_E2E_MOCK as for the e2e tests;
//                                  RUNS=n opens per workbook for the first-rows figure)
import { largeWorkbook } from '../support/fixtures.mjs';
import { openReader, waitFor } from '../support/harness.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
const fmt = (v) => v.toFixed(2);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const over = (xs, limit) =>
  xs
    .map((v, i) => [i, v])
    .filter(([, v]) => v > limit)
    .map(([i, v]) => `#${i}:${v.toFixed(1)}`);

async function measureFrames(page) {
  await waitFor(page, () => window.__lumacelTest.state().status?.done, undefined, 120000);
  await page.locator('#grid').press('Control+End');
  await page.locator('#grid').press('Control+Home');
  await waitFor(page, () => {
    const f = window.__lumacelTest.frame();
    return f && f.placeholders.length === 0 && f.cells.length > 100;
  });
  await page.evaluate(() => window.__lumacelTest.measurePaints(20));
  const paints = await page.evaluate(() => window.__lumacelTest.measurePaints(100));
  const paging = await page.evaluate(() => window.__lumacelTest.measurePaging(100));
  const info = await page.evaluate(() => {
    const c = document.getElementById('grid');
    const f = window.__lumacelTest.frame();
    const drawn = `${f.rowsTo - f.rowsFrom} rows × ${f.lastCol - f.firstCol + 1} columns drawn`;
    return `${c.clientWidth}×${c.clientHeight} css px, ${drawn}`;
  });
  console.log(`canvas ${info}`);
  const line = (name, median, max, extra = '') =>
    console.log(`${name}: median ${fmt(median)} ms, max ${fmt(max)} ms${extra}`);
  line('paint (JS)', paints.paintMedian, paints.paintMax);
  line(
    'paint + raster',
    paints.rasterMedian,
    paints.rasterMax,
    `; over 8 ms: [${over(paints.raster, 8).join(' ')}]`,
  );
  line('paging, paint + raster per frame', paging.workMedian, paging.workMax);
  line(
    'paging, frame interval',
    paging.gapMedian,
    paging.gapMax,
    `; over 17 ms: [${over(paging.gaps, 17).join(' ')}]`,
  );
}

for (const [rows, cols] of [
  [1000000, 5],
  [1000000, 24],
]) {
  console.log(`--- ${rows.toLocaleString('en-US')} rows × ${cols} columns`);
  const file = largeWorkbook(rows, cols);
  const firstRows = [];
  for (let run = 0; run < RUNS; run += 1) {
    const r = await openReader({ file });
    try {
      firstRows.push(
        await waitFor(r.page, () => window.__lumacelTest.firstRowsMs(), undefined, 60000),
      );
      if (run === RUNS - 1) await measureFrames(r.page);
    } finally {
      await r.close();
    }
  }
  const runs = firstRows.map((v) => v.toFixed(0)).join(', ');
  console.log(
    `first rows painted after the open started: ${runs} ms; ` +
      `median ${median(firstRows).toFixed(0)} ms`,
  );
}
