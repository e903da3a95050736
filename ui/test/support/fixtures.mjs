// Fixture workbooks for the end-to-end tests.
import { existsSync, mkdirSync, renameSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { generatedSheet, writeXlsx } from './xlsx.mjs';

/**
 * A workbook with one generated sheet of `rows` rows, written once into a shared cache
 * folder (it takes seconds to build) and reused by later runs.
 */
export function largeWorkbook(rows = 1000000, cols = 5) {
  const dir = join(tmpdir(), 'lumacel-ui-fixtures');
  mkdirSync(dir, { recursive: true });
  const path = join(dir, `generated-${rows}x${cols}-v3.xlsx`);
  if (!existsSync(path)) {
    const partial = `${path}.${process.pid}.tmp`;
    writeXlsx(partial, [generatedSheet('Generated', rows, cols)]);
    renameSync(partial, path);
  }
  return path;
}

/** A small workbook: a header row and a few typed rows; column C is 3 characters wide. */
export function smallSheets(extraRow = null) {
  const rows = [
    ['Name', 'Value', 'Narrow', 'Script'],
    ['alpha', 1, 123456789012, 'שלום עולם'],
    ['beta', 2.5, 7, 'plain'],
    ['gamma', true, { error: '#DIV/0!' }, ''],
  ];
  if (extraRow) rows.push(extraRow);
  return [
    { name: 'Data', rows, cols: [{ min: 3, max: 3, width: 3 }] },
    { name: 'Second', rows: [['Only'], ['one column']] },
  ];
}

export function writeSmall(path, extraRow = null) {
  writeXlsx(path, smallSheets(extraRow));
  return path;
}
