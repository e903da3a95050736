// Light and dark themes, and the grid line settings.
import { $ } from './dom.js';
import { readText, writeText } from './storage.js';
import { setBackground } from './shell.js';

export const DARK_BACKGROUND = '#141414';

export function storedTheme() {
  return readText('theme') === 'dark' ? 'dark' : 'light';
}

export function installTheme(app) {
  const root = document.documentElement;
  const label = $('theme-label');
  const gridButton = $('btn-grid');
  const bordersButton = $('btn-borders');

  const apply = (theme) => {
    root.dataset.theme = theme;
    label.textContent = theme === 'dark' ? 'Light mode' : 'Dark mode';
  };

  app.settings.gridlines = readText('gridlines') !== '0';
  app.settings.borders = readText('borders') === '1';
  gridButton.setAttribute('aria-pressed', String(app.settings.gridlines));
  bordersButton.setAttribute('aria-pressed', String(app.settings.borders));
  apply(storedTheme());

  app.isDark = () => root.dataset.theme === 'dark';

  app.toggleTheme = () => {
    const theme = app.isDark() ? 'light' : 'dark';
    apply(theme);
    app.fitHeader();
    app.grid.readTheme();
    writeText('theme', theme);
    setBackground(theme === 'dark' ? DARK_BACKGROUND : '#f5f5f4');
    app.grid.requestPaint();
  };

  app.toggleGridlines = () => {
    app.settings.gridlines = !app.settings.gridlines;
    writeText('gridlines', app.settings.gridlines ? '1' : '0');
    gridButton.setAttribute('aria-pressed', String(app.settings.gridlines));
    app.grid.requestPaint();
  };

  app.toggleBorders = () => {
    app.settings.borders = !app.settings.borders;
    writeText('borders', app.settings.borders ? '1' : '0');
    bordersButton.setAttribute('aria-pressed', String(app.settings.borders));
    app.grid.requestPaint();
  };

  $('btn-theme').addEventListener('click', () => app.toggleTheme());
  gridButton.addEventListener('click', () => app.toggleGridlines());
  bordersButton.addEventListener('click', () => app.toggleBorders());
}
