// The two modal dialogs (keyboard shortcuts, developer information) and, in a browser,
// the dialog that takes a workbook's path in place of the native file dialog.
import { $, h } from './dom.js';
import { DEVELOPER, PRODUCT } from './developer.js';
import { SHORTCUTS, splitKeys } from './shortcuts.js';

function buildKeysBody(body) {
  const sections = new Map();
  for (const [section, keys, description] of SHORTCUTS) {
    if (!sections.has(section)) sections.set(section, []);
    sections.get(section).push([keys, description]);
  }
  for (const [section, rows] of sections) {
    body.append(
      h(
        'section',
        { class: 'keys-section' },
        h('h3', { text: section }),
        ...rows.map(([keys, description]) =>
          h(
            'div',
            { class: 'keys-row' },
            h(
              'span',
              { class: 'k' },
              ...splitKeys(keys).map((p) =>
                p.key !== undefined ? h('kbd', { text: p.key }) : p.sep,
              ),
            ),
            h('span', { class: 'd', text: description }),
          ),
        ),
      ),
    );
  }
}

function buildDevBody(body, app) {
  const card = h('div', { class: 'dev-card' });
  if (DEVELOPER.photo) {
    // Shown only once it has loaded, so a missing photo never shows a broken image.
    const img = h('img', { alt: DEVELOPER.name, width: 92, height: 92, hidden: true });
    img.addEventListener('load', () => {
      img.hidden = false;
    });
    img.src = DEVELOPER.photo;
    card.append(img);
  }
  card.append(
    h(
      'div',
      {},
      h('div', { class: 'dev-name', text: DEVELOPER.name }),
      h('div', { class: 'dev-role', text: DEVELOPER.role }),
    ),
  );
  const contacts = h('ul', { class: 'dev-contacts' });
  for (const value of DEVELOPER.contacts) {
    const email = value.includes('@');
    const copy = h('button', { type: 'button', 'aria-label': `Copy ${value}`, text: 'Copy' });
    let timer = 0;
    copy.addEventListener('click', async () => {
      try {
        await navigator.clipboard.writeText(value);
      } catch {
        return;
      }
      copy.textContent = 'Copied';
      copy.classList.add('copied');
      clearTimeout(timer);
      timer = setTimeout(() => {
        copy.textContent = 'Copy';
        copy.classList.remove('copied');
      }, 1400);
    });
    contacts.append(
      h(
        'li',
        {},
        h('span', { class: 'kind', text: email ? 'Email' : 'Phone' }),
        h('span', { class: 'value', text: value }),
        copy,
        email
          ? h('button', {
              type: 'button',
              'aria-label': `Write to ${value}`,
              text: 'Email',
              onclick: () => app.invoke('send_mail', { to: value }).catch(() => {}),
            })
          : null,
      ),
    );
  }
  body.append(
    card,
    contacts,
    h('p', { class: 'dev-product', text: `${PRODUCT.name} ${PRODUCT.version}` }),
  );
}

export function installDialogs(app) {
  const keys = $('keys');
  const devinfo = $('devinfo');
  const openPath = $('open-path');
  const returnFocus = new Map([
    [keys, () => (app.current ? $('grid') : null)],
    [devinfo, () => (app.current ? $('grid') : $('btn-dev'))],
    [openPath, () => (app.current ? $('grid') : null)],
  ]);

  const open = (dialog) => {
    if (dialog.open) return;
    dialog.showModal();
    dialog.querySelector('[data-close]')?.focus();
  };
  const close = (dialog) => {
    if (!dialog.open) return;
    dialog.close();
    returnFocus.get(dialog)?.()?.focus();
  };

  for (const dialog of [keys, devinfo, openPath]) {
    dialog.querySelector('[data-close]').addEventListener('click', () => close(dialog));
    // A press on the backdrop lands on the dialog element itself.
    dialog.addEventListener('mousedown', (e) => {
      if (e.target === dialog) close(dialog);
    });
    // Esc is handled by the page's keyboard map so that focus returns the same way.
    dialog.addEventListener('cancel', (e) => {
      e.preventDefault();
      close(dialog);
    });
  }

  app.anyDialogOpen = () => keys.open || devinfo.open || openPath.open;
  app.closeDialogs = () => [keys, devinfo, openPath].forEach(close);

  app.toggleKeys = () => {
    if (keys.open) {
      close(keys);
      return;
    }
    const body = $('keys-body');
    if (!body.firstChild) buildKeysBody(body);
    open(keys);
  };

  app.openDevInfo = () => {
    const body = $('devinfo-body');
    if (!body.firstChild) buildDevBody(body, app);
    open(devinfo);
  };

  /** Asks for a path (browser only). Resolves with the path, or null when dismissed. */
  app.askForPath = (dropNote = '') =>
    new Promise((resolve) => {
      const input = $('open-path-input');
      $('open-path-drop').textContent = dropNote;
      $('open-path-drop').hidden = dropNote === '';
      const form = $('open-path-form');
      const done = (value) => {
        form.removeEventListener('submit', onSubmit);
        openPath.removeEventListener('close', onClose);
        resolve(value);
      };
      const onSubmit = (e) => {
        e.preventDefault();
        const path = input.value.trim();
        if (!path) return;
        done(path);
        close(openPath);
      };
      const onClose = () => done(null);
      form.addEventListener('submit', onSubmit);
      openPath.addEventListener('close', onClose);
      open(openPath);
      input.focus();
      input.select();
    });

  $('btn-keys').addEventListener('click', () => app.toggleKeys());
  $('btn-dev').addEventListener('click', () => app.openDevInfo());
}
