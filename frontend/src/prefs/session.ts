// The account session: the token the account service gave at sign-in and the e-mail address
// it was given for. The token never enters the web view's storage: the page holds it in
// memory, and a kept sign-in ("Keep me signed in") also hands it to the back end, which keeps
// it sealed for the user. The e-mail goes to local storage for a kept sign-in, else to session
// storage, which ends with the window's page.
import { clearAccountToken, readAccountToken, storeAccountToken } from '../api/account';
import { errorMessage } from '../lib/errors';
import { readStored, removeStored, writeStored } from './local_store';
import { STORAGE_KEYS } from './storage_keys';

// The page's memory of the token, for the life of the page.
let token: string | null = null;

export function storedToken(): string | null {
  return token;
}

/** Local storage first, then session storage. */
export function storedEmail(): string | null {
  return readStored(STORAGE_KEYS.email, 'local') ?? readStored(STORAGE_KEYS.email, 'session');
}

function forgetInPage(): void {
  token = null;
  for (const area of ['local', 'session'] as const) {
    removeStored(STORAGE_KEYS.token, area);
    removeStored(STORAGE_KEYS.email, area);
  }
}

/**
 * Replaces the session: every place is cleared first, the back end included; then the token is
 * kept by the back end (`keep`) or only in memory. Rejects with the back end's text when it
 * cannot clear or keep the token; the session is then empty.
 */
export async function storeSession(newToken: string, email: string, keep: boolean): Promise<void> {
  forgetInPage();
  await clearAccountToken();
  if (keep) await storeAccountToken(newToken);
  token = newToken;
  writeStored(STORAGE_KEYS.email, email, keep ? 'local' : 'session');
}

/**
 * Ends the session everywhere. The page's part always ends; a back end that cannot remove its
 * copy makes this reject with its text afterwards.
 */
export async function clearSession(): Promise<void> {
  forgetInPage();
  await clearAccountToken();
}

/**
 * Reads the kept token at start, before the account state is first set. A clear token that an
 * earlier version left in storage is handed to the back end and removed whatever happens; when
 * the hand-over fails the session ends, and the text of the failure is the answer. Answers null
 * otherwise; a token that cannot be read counts as none.
 */
export async function loadSession(): Promise<string | null> {
  const legacy = readStored(STORAGE_KEYS.token, 'local') ?? readStored(STORAGE_KEYS.token, 'session');
  removeStored(STORAGE_KEYS.token, 'local');
  removeStored(STORAGE_KEYS.token, 'session');
  if (legacy !== null) {
    try {
      await storeAccountToken(legacy);
      token = legacy;
      return null;
    } catch (error) {
      await clearSession().catch(() => undefined);
      return errorMessage(error);
    }
  }
  try {
    const kept = await readAccountToken();
    token = typeof kept === 'string' ? kept : null;
  } catch {
    token = null;
  }
  return null;
}

/** For tests: forget the token held in memory. */
export function resetSessionForTesting(): void {
  token = null;
}
