// Reads a workbook with SheetJS as an application would (default options)
// and walks every cell of the first sheet, touching its displayed text.
'use strict';
const XLSX = require('xlsx');

const workbook = XLSX.readFile(process.argv[2]);
const sheet = workbook.Sheets[workbook.SheetNames[0]];
const range = XLSX.utils.decode_range(sheet['!ref']);
let cells = 0;
let chars = 0;
for (let r = range.s.r; r <= range.e.r; ++r) {
  for (let c = range.s.c; c <= range.e.c; ++c) {
    const cell = sheet[XLSX.utils.encode_cell({ r, c })];
    if (cell === undefined) continue;
    ++cells;
    chars += (cell.w !== undefined ? cell.w : String(cell.v)).length;
  }
}
console.log(`${cells} cells, ${chars} characters`);
