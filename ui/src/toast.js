// The toast over the grid and the polite live region.
import { $ } from './dom.js';

export function installToast(app) {
  const toast = $('toast');
  const live = $('live');
  let timer = 0;

  app.toast = (text) => {
    toast.textContent = text;
    toast.classList.add('on');
    clearTimeout(timer);
    timer = setTimeout(() => toast.classList.remove('on'), 1800);
  };

  app.announce = (text) => {
    // Clearing first makes a repeated text be announced again.
    live.textContent = '';
    requestAnimationFrame(() => {
      live.textContent = text;
    });
  };
}
