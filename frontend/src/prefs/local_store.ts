// The web view's storage that never throws: a blocked or full store reads as empty and drops
// writes, so a storage fault can never stop the interface. Local storage lasts across runs;
// session storage only as long as the window's page.
import type { StorageKey } from './storage_keys';

export type StoreArea = 'local' | 'session';

function store(area: StoreArea): Storage | undefined {
  try {
    return (area === 'local' ? globalThis.localStorage : globalThis.sessionStorage) ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored text, or null when it is missing or the store cannot be read. */
export function readStored(key: StorageKey, area: StoreArea = 'local'): string | null {
  try {
    return store(area)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text; a refused write is ignored. */
export function writeStored(key: StorageKey, value: string, area: StoreArea = 'local'): void {
  try {
    store(area)?.setItem(key, value);
  } catch {
    // Nothing to do: the preference simply does not survive a restart.
  }
}

/** Removes the key; a refused removal is ignored. */
export function removeStored(key: StorageKey, area: StoreArea = 'local'): void {
  try {
    store(area)?.removeItem(key);
  } catch {
    // As for writes.
  }
}
