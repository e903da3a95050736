// Local storage that may be missing or full: reads fall back, writes fail silently.

export function readText(key) {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(key, value) {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // Storage is optional.
  }
}

export function remove(key) {
  try {
    globalThis.localStorage?.removeItem(key);
  } catch {
    // Storage is optional.
  }
}

/** Parsed JSON object under `key`, or an empty object when missing or unreadable. */
export function readObject(key) {
  const text = readText(key);
  if (text === null) return {};
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  } catch {
    return {};
  }
}

export function writeObject(key, value) {
  writeText(key, JSON.stringify(value));
}
