// The recent-files list on the start page.
import { $, h } from './dom.js';
import { recentRowTexts } from './recent-texts.js';

export function installRecent(app) {
  const section = $('recent');
  const body = $('recent-rows');
  let seq = 0;

  /** Reloads the list; resolves when it has been shown (or failed). */
  app.loadRecent = async () => {
    const mine = ++seq;
    let entries;
    try {
      entries = await app.invoke('recent_list');
    } catch {
      return;
    }
    if (mine !== seq) return;
    const rows = (Array.isArray(entries) ? entries : []).map((entry) => {
      const t = recentRowTexts(entry);
      const open = () => {
        app.hideProblem();
        app.openPath(t.path);
      };
      return h(
        'tr',
        {
          tabindex: '0',
          title: t.path,
          class: t.missing ? 'missing' : undefined,
          onclick: open,
          onkeydown: (e) => {
            if (e.key === 'Enter') open();
          },
        },
        h(
          'td',
          {},
          t.name,
          t.changed
            ? h('span', {
                class: 'chip',
                title: 'Saved since you last opened it here. Opening it shows the new version.',
                text: 'Updated',
              })
            : null,
        ),
        h('td', { text: t.size }),
        h('td', { text: t.when }),
      );
    });
    body.replaceChildren(...rows);
    section.hidden = rows.length === 0;
  };
}
