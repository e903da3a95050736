// Animated progress bars for opens and updates: they follow the expected duration and
// creep towards 98% until the work is done.
import { progressPercent } from './estimates.js';

export const PROGRESS_TICK_MS = 200;

/** Starts animating `fill` (an element with role progressbar); returns {complete, stop}. */
export function startProgress(fill, estimate) {
  const started = performance.now();
  const set = (percent) => {
    fill.style.width = `${percent}%`;
    fill.setAttribute('aria-valuenow', String(Math.round(percent)));
  };
  set(0);
  const timer = setInterval(
    () => set(progressPercent(performance.now() - started, estimate)),
    PROGRESS_TICK_MS,
  );
  return {
    complete() {
      clearInterval(timer);
      set(100);
    },
    stop() {
      clearInterval(timer);
    },
  };
}
