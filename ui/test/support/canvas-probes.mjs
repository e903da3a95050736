// Probes of the grid's canvas for the end-to-end tests, in CSS pixels of the canvas.

import { waitFor } from './harness.mjs';

/**
 * Pixels in a canvas rectangle (CSS coordinates) that differ clearly from the sheet's
 * background (the bottom-right pixel): glyphs, lines or fills.
 */
export const inked = (page, x0, y0, x1, y1) =>
  page.evaluate(
    ([ax, ay, bx, by]) => {
      const canvas = document.getElementById('grid');
      const scale = canvas.width / canvas.clientWidth;
      const g = canvas.getContext('2d');
      const back = g.getImageData(canvas.width - 2, canvas.height - 2, 1, 1).data;
      const w = Math.max(1, Math.round((bx - ax) * scale));
      const h = Math.max(1, Math.round((by - ay) * scale));
      const d = g.getImageData(Math.round(ax * scale), Math.round(ay * scale), w, h).data;
      let count = 0;
      for (let i = 0; i < d.length; i += 4) {
        const diff =
          Math.abs(d[i] - back[0]) + Math.abs(d[i + 1] - back[1]) + Math.abs(d[i + 2] - back[2]);
        if (diff > 90) count += 1;
      }
      return count;
    },
    [x0, y0, x1, y1],
  );

/** Colour of one canvas pixel (CSS coordinates) as "#rrggbb". */
export const pixel = (page, x, y) =>
  page.evaluate(
    ([px, py]) => {
      const canvas = document.getElementById('grid');
      const scale = canvas.width / canvas.clientWidth;
      const d = canvas
        .getContext('2d')
        .getImageData(Math.floor(px * scale), Math.floor(py * scale), 1, 1).data;
      return `#${[d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('')}`;
    },
    [x, y],
  );

/**
 * Waits until one canvas pixel (CSS coordinates) has the colour "#rrggbb": looks and
 * selection moves reach the canvas a frame or more after the state that names them.
 */
export const waitForPixel = (page, x, y, colour) =>
  waitFor(
    page,
    ([px, py, want]) => {
      const canvas = document.getElementById('grid');
      const scale = canvas.width / canvas.clientWidth;
      const d = canvas
        .getContext('2d')
        .getImageData(Math.floor(px * scale), Math.floor(py * scale), 1, 1).data;
      return `#${[d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('')}` === want;
    },
    [x, y, colour],
  );
