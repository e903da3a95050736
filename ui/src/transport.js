// The command channel: POST /ipc/<command> with a JSON object of named arguments.
// Answers are JSON, raw bytes (cell blocks) or a rejection value. In serve mode the page's
// own address carries a token that every command must present.

const token = new URLSearchParams(globalThis.location?.search ?? '').get('token');

/**
 * Calls a back-end command. Resolves with the parsed JSON (or an ArrayBuffer for byte
 * answers); rejects with the rejection value: a string, or the open failure record.
 */
export async function invoke(command, args = {}) {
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
