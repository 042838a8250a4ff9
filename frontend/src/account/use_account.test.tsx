import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dictionary } from '../i18n';
import { installScriptedHost, render, settle, type ScriptedHost } from '../lib/test_support';
import { resetSessionForTesting, storedToken } from '../prefs/session';
import { useAccount, type AccountOperations, type AccountState } from './use_account';

const s = dictionary.en;
let seen: { auth: AccountState } & AccountOperations;
let toasts: string[];
let host: ScriptedHost;

const pushToast = (_: string, message: string) => void toasts.push(message);

function Probe() {
  const account = useAccount(s, pushToast);
  useEffect(() => {
    seen = account;
  });
  return null;
}

// Account requests answer in the order the test releases them.
let pending: { token: string; answer: (response: Response) => void }[];

beforeEach(() => {
  toasts = [];
  pending = [];
  document.head.insertAdjacentHTML('beforeend', '<meta name="zintrel-account-service" content="https://apis.test">');
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    if (url.endsWith('/api/auth/login')) return Promise.resolve(Response.json({ token: `tok-${pending.length}` }));
    const token = String((init.headers as Record<string, string>).Authorization).replace('Bearer ', '');
    return new Promise<Response>((answer) => pending.push({ token, answer }));
  });
  host = installScriptedHost({
    read_account_token: 'kept',
    store_account_token: null,
    clear_account_token: null,
    adopt_legacy_avatar: null,
    discard_legacy_avatar: null,
    read_avatar: null,
  });
  localStorage.setItem('zintrel-email', 'a@b.c');
});

afterEach(() => {
  document.head.querySelector('meta[name="zintrel-account-service"]')?.remove();
  vi.unstubAllGlobals();
  resetSessionForTesting();
  localStorage.clear();
  sessionStorage.clear();
});

describe('the account state', () => {
  it('drops a refresh answer for a token that is no longer current', async () => {
    const view = await render(<Probe />);
    await settle();
    expect(seen.auth).toEqual({ status: 'authenticated', email: 'a@b.c', emailVerified: false });
    expect(pending.map((p) => p.token)).toEqual(['kept']);

    // A new sign-in replaces the session while the first refresh is under way.
    const signedIn = seen.onAuthenticate('login', 'x@y.z', '12345678', undefined, false);
    await settle();
    pending[0].answer(new Response('', { status: 401 }));
    await settle();
    expect(storedToken()).toBe('tok-1');
    pending[1].answer(Response.json({ email: 'X@y.z', emailVerified: true }));
    await signedIn;
    await settle();
    expect(seen.auth).toEqual({ status: 'authenticated', email: 'X@y.z', emailVerified: true });
    expect(toasts).toEqual([]);
    await view.unmount();
  });

  it('signs out even when the back end cannot remove its token, and says why', async () => {
    host.answers.set('clear_account_token', () => {
      throw 'could not remove the sign-in token: locked';
    });
    const view = await render(<Probe />);
    await settle();
    seen.onLogout();
    await settle();
    expect(seen.auth).toEqual({ status: 'anonymous' });
    expect(storedToken()).toBeNull();
    expect(toasts).toEqual(['could not remove the sign-in token: locked']);
    expect(host.calls.map((c) => c.command)).toContain('discard_legacy_avatar');

    // Without a token a resend fails at once, with a text of ours, and sends nothing.
    const requests = pending.length;
    await expect(seen.onResendVerification()).rejects.toThrow(s.auth.resendNoSession);
    expect(pending.length).toBe(requests);
    await view.unmount();
  });
});
