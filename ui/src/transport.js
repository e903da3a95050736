// The command channel: POST /ipc/<command> with a JSON object of named arguments.
// Answers are JSON, raw bytes (cell blocks) or a rejection value. In serve mode the page's
// own address carries a token that every command must present.

/**
 * Takes the token out of the page's address: returns it (or null) and replaces the
 * address by the same one without it, so the token stays out of the history and anything
 * the address is copied into. It is kept in memory, and in the tab's session storage
 * (this origin only, gone with the tab) so that reloading the page keeps working.
 */
export function takeToken(location, history, storage) {
  const url = location?.href ? new URL(location.href) : null;
  const value = url?.searchParams.get('token') ?? null;
  if (value === null) {
    try {
      return storage?.getItem('serveToken') ?? null;
    } catch {
      return null;
    }
  }
  url.searchParams.delete('token');
  try {
    history?.replaceState(history.state, '', `${url.pathname}${url.search}${url.hash}`);
  } catch {
    // An address that cannot be replaced still leaves the token usable.
  }
  try {
    storage?.setItem('serveToken', value);
  } catch {
    // Without storage a reload needs the printed address again.
  }
  return value;
}

const token = takeToken(globalThis.location, globalThis.history, globalThis.sessionStorage);

/**
 * Every command the page calls, with the names of the arguments it sends. `invoke` refuses
 * anything else, so this is the page's whole vocabulary; the host's is its command table
 * (app/commands/command_table.cpp), and a test keeps the two and the page's test server
 * in step. A new command is one entry here and one row there.
 */
export const COMMANDS = Object.freeze({
  initial_path: [],
  pick_file: [],
  open_default: ['path'],
  recent_list: [],
  stat_path: ['path'],
  open_file: ['path'],
  open_via_excel: ['path', 'password'],
  switch_doc: ['id'],
  close_doc: ['id'],
  file_state: [],
  set_show_hidden: ['on'],
  load_sheet: ['sheet'],
  cancel_load: ['sheet'],
  status: ['sheet', 'from'],
  read_window: ['sheet', 'r0', 'r1', 'c0', 'c1'],
  cell_looks: [],
  row_heights: ['sheet', 'from'],
  read_view: ['sheet', 'r0', 'r1', 'c0', 'c1'],
  set_view: ['sheet', 'spec'],
  clear_view: ['sheet'],
  view_position: ['sheet', 'row'],
  column_values: ['sheet', 'col', 'query'],
  find: ['sheet', 'query'],
  stats: ['sheet', 'sel'],
  edge: ['sheet', 'r', 'c', 'dir'],
  cell_info: ['sheet', 'r', 'c'],
  copy: ['sheet', 'sel', 'raw', 'headers'],
  copy_progress: [],
  cancel_copy: [],
  copied_text: [],
  longest_texts: ['sheet', 'col'],
  send_mail: ['to'],
  excel_available: [],
  excel_stage: [],
  excel_cancel: [],
});

/**
 * Calls a back-end command. Resolves with the parsed JSON (or an ArrayBuffer for byte
 * answers); rejects with the rejection value: a string, or the open failure record.
 */
export async function invoke(command, args = {}) {
  const names = Object.hasOwn(COMMANDS, command) ? COMMANDS[command] : null;
  if (!names) throw `unknown command: ${command}`;
  const stray = Object.keys(args ?? {}).find((key) => !names.includes(key));
  if (stray !== undefined) throw `invalid args \`${stray}\` for command \`${command}\`: not an argument of this command`;
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers['X-Lumacel-Token'] = token;
  let response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers,
      body: JSON.stringify(args ?? {}),
      cache: 'no-store',
    });
  } catch (error) {
    throw `The command channel failed: ${error?.message ?? error}`;
  }
  const type = response.headers.get('Content-Type') ?? '';
  if (response.status === 200) {
    if (type.startsWith('application/octet-stream')) return response.arrayBuffer();
    const text = await response.text();
    return text === '' ? null : JSON.parse(text);
  }
  if (response.status === 422) {
    const text = await response.text();
    let value;
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
    throw value;
  }
  if (response.status === 403) throw 'forbidden';
  if (response.status === 404) throw `unknown command: ${command}`;
  throw `command ${command} failed with HTTP ${response.status}`;
}
