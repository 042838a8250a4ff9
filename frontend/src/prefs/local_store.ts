// Local storage that never throws: a blocked or full store reads as empty and drops writes,
// so a storage fault can never stop the interface.
import type { StorageKey } from './storage_keys';

function store(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored text, or null when it is missing or the store cannot be read. */
export function readStored(key: StorageKey): string | null {
  try {
    return store()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores the text; a refused write is ignored. */
export function writeStored(key: StorageKey, value: string): void {
  try {
    store()?.setItem(key, value);
  } catch {
    // Nothing to do: the preference simply does not survive a restart.
  }
}

/** Removes the key; a refused removal is ignored. */
export function removeStored(key: StorageKey): void {
  try {
    store()?.removeItem(key);
  } catch {
    // As for writes.
  }
}
