// Which card's planned-change panel is open: one id for the whole window, kept across
// reloads, page changes and searches, so it lives beside the cards rather than in any one
// list.
import { useSyncExternalStore } from 'react';

let openId: string | null = null;
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Opens the panel of `id`, or closes it when it is the open one. */
export function toggleOpenChanges(id: string): void {
  openId = openId === id ? null : id;
  for (const listener of listeners) listener();
}

export function useOpenChangesId(): string | null {
  return useSyncExternalStore(subscribe, () => openId);
}

/** For tests: back to no open panel. */
export function resetOpenChangesForTesting(): void {
  openId = null;
  for (const listener of listeners) listener();
}
