// The keyboard shortcuts listed in the shortcuts dialog: [section, keys, description].
export const SHORTCUTS = [
  ['Files', 'Ctrl+O', 'Open a file in a new tab'],
  ['Files', 'Ctrl+W', 'Close this file'],
  ['Files', 'Ctrl+Tab / Ctrl+Shift+Tab', 'Next / previous file'],
  ['Files', 'Ctrl+1 to Ctrl+9', 'Go to file 1 to 9'],
  ['Files', 'Ctrl+PageDown / Ctrl+PageUp', 'Next / previous sheet'],
  ['Move', 'Arrow keys', 'Move one cell'],
  ['Move', 'Tab / Shift+Tab', 'Next / previous cell in the row'],
  ['Move', 'Enter / Shift+Enter', 'Next / previous cell in the column'],
  ['Move', 'Ctrl+Arrow', 'Jump to the edge of the data'],
  ['Move', 'PageUp / PageDown', 'Move one screen'],
  ['Move', 'Home / End', 'First / last column'],
  ['Move', 'Ctrl+Home / Ctrl+End', 'First cell / last cell'],
  ['Move', 'Ctrl+G', 'Go to a cell like D5000'],
  ['Select', 'Shift+Arrow', 'Extend the selection'],
  ['Select', 'Ctrl+Shift+Arrow', 'Extend to the edge of the data'],
  ['Select', 'Ctrl+A', 'Select everything'],
  ['Select', 'Shift+Space', 'Select the whole row'],
  ['Select', 'Ctrl+Space', 'Select the whole column'],
  ['Select', 'Click a column letter', 'Select the column'],
  ['Select', 'Click a row number', 'Select the row'],
  ['Copy', 'Ctrl+C', 'Copy as shown'],
  ['Copy', 'Ctrl+Shift+C', 'Copy raw numbers'],
  ['Copy', 'Ctrl+Alt+C', 'Copy with the header row'],
  ['Find, filter and sort', 'Ctrl+F', 'Find text'],
  ['Find, filter and sort', 'Enter / Shift+Enter', 'Next / previous match'],
  ['Find, filter and sort', 'Esc', 'Clear the box you are in'],
  ['Find, filter and sort', 'Ctrl+Shift+F', 'Filter rows by text'],
  ['Find, filter and sort', 'Alt+Down', 'Sort and filter this column'],
  ['View', 'Ctrl+Shift+R', 'Freeze or unfreeze the top row'],
  ['View', 'Ctrl+Shift+D', 'Dark or light mode'],
  ['View', 'Ctrl+Shift+G', 'Show or hide gridlines'],
  ['View', 'Ctrl+Shift+B', 'Show or hide borders'],
  ['View', 'Ctrl+Plus / Ctrl+Minus', 'Zoom in / out'],
  ['View', 'Ctrl+0', 'Back to 100%'],
  ['View', 'Ctrl+Mouse wheel', 'Zoom in / out'],
  ['View', 'F1 or Ctrl+/', 'This list'],
];

/**
 * Splits a key text at " / ", " to " and " or " into key caps and separators:
 * [{key: 'Ctrl+Tab'}, {sep: ' / '}, {key: 'Ctrl+Shift+Tab'}].
 */
export function splitKeys(text) {
  const parts = [];
  const pattern = / \/ | to | or /g;
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    parts.push({ key: text.slice(last, match.index) });
    parts.push({ sep: match[0] });
    last = match.index + match[0].length;
  }
  parts.push({ key: text.slice(last) });
  return parts;
}
