// Saving and reading the per-file layout (debounced writes to "layouts").
import { layoutEntry, layoutFor, storeLayout } from './layout-memory.js';
import { readObject, writeObject } from './storage.js';

export function installLayout(app) {
  let timer = 0;

  app.layoutOf = (path) => layoutFor(readObject('layouts'), path);

  app.saveLayout = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      const tab = app.current;
      if (!tab) return;
      const layouts = storeLayout(
        readObject('layouts'),
        tab.info.path,
        layoutEntry(tab, Date.now()),
      );
      writeObject('layouts', layouts);
    }, 400);
  };
}
