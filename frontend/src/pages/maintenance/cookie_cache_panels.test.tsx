import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { AppCacheItem } from '../../api/app_caches';
import type { CookieBrowserScan } from '../../api/cookies';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installEventHost, render, settle, type EventHandler, type Rendered } from '../../lib/test_support';
import { AppCachePanel } from './AppCachePanel';
import { CookieCleanerPanel } from './CookieCleanerPanel';

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

const all = (selector: string) => [...view!.container.querySelectorAll(selector)];
const text = (selector: string) => view!.container.querySelector(selector)?.textContent ?? null;
const button = (label: string, within = '') =>
  all(`${within} button`).find((b) => b.textContent === label) as HTMLButtonElement | undefined;
const click = async (element: Element | undefined) => {
  await act(async () => (element as HTMLElement).click());
  await settle();
};
const type = (input: HTMLInputElement, value: string) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
const submit = async () => {
  await act(async () => view!.container.querySelector('form')!.requestSubmit());
  await settle();
};

function row(id: string, extra: Partial<CookieBrowserScan> = {}): CookieBrowserScan {
  return { id, name: id.toUpperCase(), running: false, total: 5, protected: 2, removable: 3, top_removable: [], ...extra };
}

async function showCookies(answers: Record<string, EventHandler>) {
  const toasts: string[] = [];
  const host = installEventHost(answers);
  view = await render(<CookieCleanerPanel s={en} onToast={(kind, message) => toasts.push(`${kind} ${message}`)} />);
  await settle();
  return { host, toasts, commands: () => host.calls.map(([command]) => command) };
}

describe('CookieCleanerPanel', () => {
  it('shows hosts as text, at most five and without their leading dot', async () => {
    const hosts = ['<b>x</b>', '.a.com', 'b.com', '.c.com', 'd.com', 'e.com'].map((host) => ({ host, count: 1 }));
    await showCookies({ cookie_whitelist: () => [], scan_cookies: () => [row('chrome', { top_removable: hosts })] });
    await click(button(en.cookieCleaner.scanButton));
    expect(text('[data-testid="cookie-sites"]')).toBe('Most cookies come from <b>x</b>, a.com, b.com, c.com, d.com');
    expect(view!.container.querySelector('b')).toBeNull();
    expect(text('.cookie-row span')).toBe('3 to remove, 2 sign-in cookies kept');
    expect(text('.cleanup-note:last-child')).toBe(en.cookieCleaner.backupNote);
  });

  it('disables a running row and a row with nothing to remove, keeping its undo', async () => {
    await showCookies({
      cookie_whitelist: () => [],
      scan_cookies: () => [row('opera', { running: true }), row('edge', { removable: 0 })],
    });
    await click(button(en.cookieCleaner.scanButton));
    expect(all('[data-browser="opera"] button').map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true]);
    expect(text('[data-browser="opera"] .cookie-running')).toBe('Close OPERA to clean it. The counts above are already accurate.');
    expect(all('[data-browser="edge"] button').map((b) => (b as HTMLButtonElement).disabled)).toEqual([false, true]);
    expect(view!.container.textContent).toContain(en.cookieCleaner.nothingToClean);
  });

  it('cleans and undoes one browser, toasting the counts and rescanning each time', async () => {
    let removable = 3;
    const { toasts, commands, host } = await showCookies({
      cookie_whitelist: () => [],
      scan_cookies: () => [row('chrome', { removable })],
      clean_cookies: () => ((removable = 0), { removed: 3, kept: 2, cleaned: ['chrome'], skipped_running: [] }),
      restore_cookies: () => ((removable = 3), null),
    });
    await click(button(en.cookieCleaner.scanButton));
    await click(button(en.cookieCleaner.cleanButton));
    expect(toasts).toEqual(['success 3 cookies removed, 2 sign-ins kept.']);
    expect(text('.cookie-row span')).toBe('0 to remove, 2 sign-in cookies kept');
    await click(button(en.cookieCleaner.restoreButton));
    expect(toasts.at(-1)).toBe('success CHROME: cookies restored from the last backup.');
    expect(text('.cookie-row span')).toBe('3 to remove, 2 sign-in cookies kept');
    expect(commands()).toEqual(['cookie_whitelist', 'scan_cookies', 'clean_cookies', 'scan_cookies', 'restore_cookies', 'scan_cookies']);
    expect(host.calls[2][1]).toEqual({ browsers: ['chrome'] });
  });

  it('adds trimmed lower-cased entries, ignores a word without a dot, and rescans only once a scan is held', async () => {
    const { commands, host } = await showCookies({
      cookie_whitelist: () => Promise.reject('no folder'),
      set_cookie_whitelist: () => null,
      scan_cookies: () => [],
    });
    await click(button(en.cookieCleaner.whitelistTitle));
    expect(all('.cookie-chip')).toEqual([]);
    const input = view!.container.querySelector('input')!;
    await type(input, 'localhost');
    await submit();
    expect(input.value).toBe('localhost');
    await type(input, '  Mail.Example.COM ');
    await submit();
    expect(input.value).toBe('');
    expect(host.calls.at(-1)).toEqual(['set_cookie_whitelist', { entries: ['mail.example.com'] }]);
    expect(commands()).not.toContain('scan_cookies');
    await click(button(en.cookieCleaner.scanButton));
    expect(text('.cleanup-note:last-child')).toBe(en.cookieCleaner.noneFound);
    await click(all('.cookie-chip')[0]);
    expect(host.calls.at(-2)).toEqual(['set_cookie_whitelist', { entries: [] }]);
    expect(commands().at(-1)).toBe('scan_cookies');
  });

  it('restores the built-in list through the back end and shows it again', async () => {
    let stored: string[] | null = [];
    const builtIn = ['google.com', 'github.com'];
    const { commands } = await showCookies({
      cookie_whitelist: () => stored ?? builtIn,
      reset_cookie_whitelist: () => ((stored = null), null),
      scan_cookies: () => [row('chrome')],
    });
    await click(button(en.cookieCleaner.whitelistTitle));
    await click(button(en.cookieCleaner.scanButton));
    await click(button(en.cookieCleaner.whitelistReset));
    expect(all('.cookie-chip').map((chip) => chip.firstChild?.textContent)).toEqual(builtIn);
    expect(commands().slice(-3)).toEqual(['reset_cookie_whitelist', 'cookie_whitelist', 'scan_cookies']);
  });
});

function item(id: string, category: string, bytes: number, blocked_by = ''): AppCacheItem {
  return { id, category, name: `${id} name`, bytes, files: 1, blocked_by };
}

describe('AppCachePanel', () => {
  const MiB = 2 ** 20;
  const items = [item('pip', 'dev', 2 * MiB), item('steam', 'launchers', MiB, 'steam.exe'), item('odd', 'dev', MiB)];

  async function show(answers: Record<string, EventHandler>) {
    const toasts: string[] = [];
    const host = installEventHost(answers);
    view = await render(<AppCachePanel s={en} onToast={(kind, message) => toasts.push(`${kind} ${message}`)} />);
    await settle();
    return { host, toasts };
  }

  it('counts the progress events while a scan runs, then selects everything found, grouped by kind', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const { host } = await show({ scan_app_caches: () => new Promise((resolve) => (finish = resolve)) });
    await click(button(en.appCache.scanButton));
    expect(text('[data-testid="app-cache-counter"]')).toBeNull();
    await host.emit('app-cache-progress', { id: 'shader_dx', index: 1, total: 13 });
    await host.emit('app-cache-progress', { id: 'error_reports', index: 13, total: 13 });
    expect(text('[data-testid="app-cache-counter"]')).toBe('13 / 13');
    await act(async () => finish(items));
    await settle();
    expect(text('[data-testid="app-cache-counter"]')).toBeNull();
    expect(all('section h3').map((h) => h.textContent)).toEqual(['Game launchers', 'Developer tools']);
    expect(all('.app-cache-name').map((n) => n.textContent)).toEqual(['Steam web cache', 'pip package cache', 'odd name']);
    expect(text('.cookie-running')).toBe('steam.exe is running, so its files will be skipped.');
    expect(view!.container.textContent).toContain('4.0 MB selected');
    for (const box of all('input[type="checkbox"]')) await click(box);
    expect(view!.container.textContent).toContain('0 MB selected');
    expect(button(en.appCache.cleanButton)!.disabled).toBe(true);
  });

  it('toasts the freed size, then the files left alone, and rescans; a failed clean only toasts', async () => {
    let fail = false;
    const { host, toasts } = await show({
      scan_app_caches: () => items,
      clean_app_caches: () => (fail ? Promise.reject('bad ids') : { freed_bytes: 3 * MiB, deleted: 2, skipped: 3 }),
    });
    await click(button(en.appCache.scanButton));
    await click(all('input[type="checkbox"]')[0]);
    await click(button(en.appCache.cleanButton));
    expect(host.calls.at(-2)).toEqual(['clean_app_caches', { ids: ['pip', 'odd'] }]);
    expect(host.calls.at(-1)?.[0]).toBe('scan_app_caches');
    expect(toasts).toEqual(['success 3.0 MB freed.', 'error 3 files were in use and were left alone.']);
    fail = true;
    await click(button(en.appCache.cleanButton));
    expect(toasts.at(-1)).toBe('error bad ids');
    expect(host.calls.at(-1)?.[0]).toBe('clean_app_caches');
  });

  it('names a cache the texts do not know by the back end\'s name, whatever its id', async () => {
    const odd = ['toString', 'constructor', '__proto__', 'hasOwnProperty'].map((id) => item(id, 'apps', MiB));
    await show({ scan_app_caches: () => odd });
    await click(button(en.appCache.scanButton));
    expect(all('.app-cache-name').map((n) => n.textContent)).toEqual(odd.map((entry) => entry.name));
  });

  it('says so when nothing is found', async () => {
    await show({ scan_app_caches: () => [] });
    await click(button(en.appCache.scanButton));
    expect(view!.container.textContent).toContain(en.appCache.noneFound);
    expect(button(en.appCache.cleanButton)).toBeUndefined();
  });
});
