// The window fetches a language's table when that language is first shown and no other one:
// each test starts a window of its own, with nothing loaded, and counts the tables fetched.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AccountMenuProps } from '../account/AccountMenu';
import { LANG_CODES } from '../i18n';

let unmount: (() => Promise<void>) | undefined;
afterEach(async () => {
  await unmount?.();
  unmount = undefined;
  localStorage.clear();
  for (const code of LANG_CODES) vi.doUnmock(`../i18n/${code}`);
  vi.doUnmock('../account/AccountMenu');
  vi.resetModules();
});

// A window as the program starts it, in the stored language, with a language list standing in
// for the account menu's.
async function startWindow(stored: string) {
  vi.resetModules();
  const fetched: string[] = [];
  for (const code of LANG_CODES) {
    vi.doMock(`../i18n/${code}`, async (importOriginal) => {
      fetched.push(code);
      return importOriginal();
    });
  }
  vi.doMock('../account/AccountMenu', () => ({
    AccountMenu: ({ setLang }: AccountMenuProps) =>
      LANG_CODES.map((code) => <button key={code} type="button" data-lang={code} onClick={() => setLang(code)} />),
  }));
  const support = await import('../lib/test_support');
  const i18n = await import('../i18n');
  const { default: App } = await import('./App');
  support.installScriptedHost({ list_tweaks: [], list_cleanup_targets: [], system_stats: { cpu_usage: 1, ram_used: 1, ram_total: 2 } });

  localStorage.setItem('zintrel-lang', stored);
  await i18n.loadDictionary((await import('../prefs/preferences')).storedLanguage());
  const view = await support.render(<App />);
  unmount = view.unmount;
  await support.settle();
  // Clicks each language in turn, then waits until the window shows the last one.
  const choose = async (...codes: string[]) => {
    await act(async () => {
      for (const code of codes) view.container.querySelector<HTMLButtonElement>(`[data-lang="${code}"]`)!.click();
    });
    for (let waited = 0; document.documentElement.lang !== codes.at(-1) && waited < 5000; waited += 10) {
      await act(() => new Promise((done) => setTimeout(done, 10)));
    }
    await support.settle();
  };
  const title = () => view.container.querySelector('h1')?.textContent;
  return { fetched, choose, title, dictionary: i18n.dictionary };
}

describe('the languages a window fetches', () => {
  it('are the stored one at start, then each one chosen, once', async () => {
    const window = await startWindow('fr');
    expect(window.fetched).toEqual(['fr']);
    expect(window.title()).toBe(window.dictionary.fr.tabs.overview);

    await window.choose('de');
    expect(window.fetched).toEqual(['fr', 'de']);
    expect(window.title()).toBe(window.dictionary.de.tabs.overview);
    expect(document.documentElement.lang).toBe('de');
    expect(localStorage.getItem('zintrel-lang')).toBe('de');

    await window.choose('fr');
    await window.choose('de');
    expect(window.fetched).toEqual(['fr', 'de']);
    expect(window.title()).toBe(window.dictionary.de.tabs.overview);
  });

  it('are English alone for a stored value that is no language, and the last choice shows', async () => {
    const window = await startWindow('klingon');
    expect(window.fetched).toEqual(['en']);

    await window.choose('it', 'pt');
    expect(window.fetched).toEqual(['en', 'it', 'pt']);
    expect(window.title()).toBe(window.dictionary.pt.tabs.overview);
    expect(localStorage.getItem('zintrel-lang')).toBe('pt');
  });
});
