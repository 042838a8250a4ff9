import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dictionary } from '../i18n';
import { installScriptedHost } from '../lib/test_support';
import { formProblem, isValidEmail } from './AccountPanel';
import { failureText } from './account_service';
import { adoptLegacyPhoto, badgeHue } from './profile_photo';
import { tip } from '../shell/tip';

const s = dictionary.en;

describe('the account forms', () => {
  it.each([
    ['a@b.c', true],
    ['first.last@mail.example.org', true],
    ['a@b', false],
    ['a@.b', false],
    ['a@b.', false],
    ['@b.c', false],
    ['a@@b.c', false],
    ['a@b@c.d', false],
    ['a b@c.d', false],
    ['', false],
  ])('e-mail %j passes: %s', (email, ok) => {
    expect(isValidEmail(email)).toBe(ok);
  });

  it('checks in order and counts UTF-16 code units', () => {
    const fields = { email: 'a@b.c', password: '12345678', firstName: 'A', lastName: 'B', dateOfBirth: '2000-01-02' };
    expect(formProblem(s, 'login', { ...fields, email: 'a@b', password: '' })).toBe('Enter a valid email address.');
    expect(formProblem(s, 'login', { ...fields, password: '1234567' })).toBe('Password must be at least 8 characters.');
    expect(formProblem(s, 'login', fields)).toBeNull();
    // Four characters outside the BMP are eight code units.
    expect(formProblem(s, 'login', { ...fields, password: '😀😀😀😀' })).toBeNull();
    expect(formProblem(s, 'register', { ...fields, firstName: '   ' })).toBe(
      'First name, last name and date of birth are required.',
    );
    expect(formProblem(s, 'register', { ...fields, dateOfBirth: '' })).toBe(s.auth.registerDetailsRequired);
    expect(formProblem(s, 'register', { ...fields, firstName: ' A ' })).toBeNull();
  });

  it.each([
    [400, '{"error":"x"}', 'x'],
    [502, '<html>bad gateway</html>', 'HTTP 502'],
    [500, '{"error":""}', 'HTTP 500'],
    [500, '{"error":5}', 'HTTP 500'],
    [503, '', 'HTTP 503'],
  ])('a %d reply %j fails with %j', async (status, body, text) => {
    expect(await failureText(new Response(body, { status }))).toBe(text);
  });
});

describe('the profile badge and the legacy photo', () => {
  it('gives addresses that differ in case and blanks one hue', () => {
    expect(badgeHue(' Someone@Example.COM\t')).toBe(badgeHue('someone@example.com'));
    expect(badgeHue('')).toBe(0);
    // (0 * 31 + 97) % 360, then (97 * 31 + 98) % 360.
    expect(badgeHue('ab')).toBe((97 * 31 + 98) % 360);
    expect(badgeHue('a@b.c')).not.toBe(badgeHue('b@b.c'));
  });

  afterEach(() => localStorage.clear());

  it.each([
    ['saves the copy when the account has none', null, true, 'removed'],
    ['keeps the account photo', 'data:image/jpeg;base64,AAAA', false, 'removed'],
    ['keeps the copy when the read fails', 'fail', false, 'kept'],
  ])('%s', async (_, existing, saved, copy) => {
    const host = installScriptedHost({
      adopt_legacy_avatar: () => {
        throw 'no legacy file';
      },
      read_avatar: () => {
        if (existing === 'fail') throw 'unreadable';
        return existing;
      },
      save_avatar: null,
    });
    localStorage.setItem('zintrel-avatar', 'data:image/png;base64,LEGACY');
    await adoptLegacyPhoto('a@b.c');
    const saves = host.calls.filter((call) => call.command === 'save_avatar');
    expect(saves).toEqual(saved ? [{ command: 'save_avatar', args: { email: 'a@b.c', dataUrl: 'data:image/png;base64,LEGACY' } }] : []);
    expect(localStorage.getItem('zintrel-avatar') === null ? 'removed' : 'kept').toBe(copy);
  });

  it('leaves a stored value that is no photo alone', async () => {
    const host = installScriptedHost({ adopt_legacy_avatar: null });
    localStorage.setItem('zintrel-avatar', 'https://example.test/me.png');
    await adoptLegacyPhoto('a@b.c');
    expect(host.calls.map((call) => call.command)).toEqual(['adopt_legacy_avatar']);
    expect(localStorage.getItem('zintrel-avatar')).toBe('https://example.test/me.png');
  });
});

describe('the tip', () => {
  beforeEach(() => {
    document.head.insertAdjacentHTML('beforeend', '<meta name="zintrel-account-service" content="https://apis.test">');
  });
  afterEach(() => {
    document.head.querySelector('meta[name="zintrel-account-service"]')?.remove();
    vi.unstubAllGlobals();
  });

  it.each([
    ['https://pay.test/tip?q=4', true],
    ['file:///c:/x', false],
    ['http://x.test', false],
    [42, false],
  ])('opens %j only when it is an https address: %s', async (url, opened) => {
    const fetchMock = vi.fn(async () => Response.json({ url }));
    vi.stubGlobal('fetch', fetchMock);
    const host = installScriptedHost({ 'plugin:opener|open_url': null });
    const toasts: [string, string][] = [];
    await tip(s, (kind, message) => toasts.push([kind, message]), 4);

    expect(fetchMock).toHaveBeenCalledWith('https://apis.test/api/tip', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"quantity":4}',
      credentials: 'omit',
    });
    expect(host.calls).toEqual(opened ? [{ command: 'plugin:opener|open_url', args: { url } }] : []);
    expect(toasts).toEqual(opened ? [] : [['error', 'The tip page address is not an https URL.']]);
  });

  it('shows a failed reply by its text', async () => {
    vi.stubGlobal('fetch', async () => new Response('', { status: 502 }));
    const toasts: string[] = [];
    await tip(s, (_, message) => toasts.push(message), 1);
    expect(toasts).toEqual(['HTTP 502']);
  });
});
