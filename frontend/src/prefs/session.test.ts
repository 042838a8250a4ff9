import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installScriptedHost, type ScriptedHost } from '../lib/test_support';
import { clearSession, loadSession, resetSessionForTesting, storedEmail, storedToken, storeSession } from './session';

let backEnd: string | null;
let host: ScriptedHost;

function refuse(text: string) {
  return () => {
    throw text;
  };
}

beforeEach(() => {
  backEnd = null;
  host = installScriptedHost({
    store_account_token: ({ token }: Record<string, unknown>) => {
      backEnd = token as string;
      return null;
    },
    read_account_token: () => backEnd,
    clear_account_token: () => {
      backEnd = null;
      return null;
    },
  });
});

afterEach(() => {
  resetSessionForTesting();
  localStorage.clear();
  sessionStorage.clear();
});

const commands = () => host.calls.map((call) => call.command);

describe('the account session', () => {
  it('keeps a kept token only in the back end and an unkept one only in memory', async () => {
    await storeSession('t1', 'a@b.c', true);
    expect([storedToken(), storedEmail(), backEnd]).toEqual(['t1', 'a@b.c', 't1']);
    expect(localStorage.getItem('zintrel-email')).toBe('a@b.c');

    // Signing in again, unkept: every place is cleared first, the back end included.
    await storeSession('t2', 'x@y.z', false);
    expect([storedToken(), storedEmail(), backEnd]).toEqual(['t2', 'x@y.z', null]);
    expect([localStorage.getItem('zintrel-email'), sessionStorage.getItem('zintrel-email')]).toEqual([null, 'x@y.z']);
    expect(commands()).toEqual(['clear_account_token', 'store_account_token', 'clear_account_token']);
    for (const store of [localStorage, sessionStorage]) expect(store.getItem('zintrel-token')).toBeNull();
  });

  it('fails a store the back end refuses and keeps nothing of it', async () => {
    host.answers.set('store_account_token', refuse('disk full'));
    await expect(storeSession('t1', 'a@b.c', true)).rejects.toBe('disk full');
    expect([storedToken(), storedEmail()]).toEqual([null, null]);
  });

  it('ends the page session even when the back end cannot clear its copy', async () => {
    await storeSession('t1', 'a@b.c', true);
    host.answers.set('clear_account_token', refuse('locked'));
    await expect(clearSession()).rejects.toBe('locked');
    expect([storedToken(), storedEmail()]).toEqual([null, null]);
  });

  it.each([
    ['a kept token', null, 'kept', null, 'kept'],
    ['nothing', null, null, null, null],
    ['a clear token of an earlier version', 'old', null, null, 'old'],
    ['a clear token that cannot be handed over', 'old', null, 'no room', null],
  ])('starts from %s', async (_, legacy, kept, refusal, expected) => {
    backEnd = kept;
    if (legacy !== null) localStorage.setItem('zintrel-token', legacy);
    localStorage.setItem('zintrel-email', 'a@b.c');
    if (refusal !== null) host.answers.set('store_account_token', refuse(refusal));

    expect(await loadSession()).toBe(refusal);
    expect(storedToken()).toBe(expected);
    // The clear value is gone in every case; a failed hand-over ends the session.
    expect(localStorage.getItem('zintrel-token')).toBeNull();
    expect(storedEmail()).toBe(refusal === null ? 'a@b.c' : null);
    if (legacy !== null && refusal === null) expect(backEnd).toBe(legacy);
  });
});
