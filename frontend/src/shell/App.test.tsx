import { act } from 'react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { dictionary } from '../i18n';
import { en } from '../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../lib/test_support';
import App from './App';
import { toggleTweak } from './actions';
import { ALL_PAGES } from './navigation';
import { PAGES } from './PageBody';
import { ToastStack } from './toasts';
import type { Toast, TweakDescriptor } from './types';

const HOSTILE = '<img src=x onerror="window.__pwned=1">';

function tweak(id: string, applied: boolean, name = id): TweakDescriptor {
  return { id, name, description: '', category: 'ui', hive: 'HKCU', requires_admin: false, applied, changes: [] };
}

const baseAnswers: Record<string, Answer> = {
  list_tweaks: [tweak('dark_mode', true), tweak('show_hidden_files', false), tweak('turbo_boost', true)],
  list_cleanup_targets: [],
  system_stats: { cpu_usage: 37.5, ram_used: 4, ram_total: 8 },
  'plugin:window|is_maximized': false,
  // The release feed offers nothing newer.
  'plugin:updater|check': null,
};

// Every page at once, as the window shows them once their chunks are here.
beforeAll(() => Promise.all(Object.values(PAGES).map((page) => page.preload())));

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
});

async function start(answers: Record<string, Answer> = {}) {
  const host = installScriptedHost({ ...baseAnswers, ...answers });
  view = await render(<App />);
  await settle();
  return { host, root: view.container };
}

const title = (root: HTMLElement) => root.querySelector('h1')?.textContent;
const counter = (root: HTMLElement) => root.querySelector('.page-counter-text')?.textContent ?? null;

async function type(input: HTMLInputElement, text: string) {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the main window', () => {
  it('offers a newer version in the update banner, in the window\'s language', async () => {
    localStorage.setItem('zintrel-lang', 'de');
    const { root } = await start({
      'plugin:updater|check': { rid: 1, currentVersion: '1.14.3', version: '1.15.0', date: null, body: null, rawJson: {} },
    });
    expect(root.querySelector('.update-banner-title')?.textContent).toBe(
      dictionary.de.updater.title.replace('{version}', '1.15.0'),
    );
  });

  it('opens on the Overview page in English with the violet theme', async () => {
    const { root } = await start();
    expect(title(root)).toBe('Overview');
    expect(root.querySelector('[aria-current="page"]')?.getAttribute('data-page')).toBe('overview');
    expect(document.documentElement.getAttribute('data-theme')).toBe('violet');
    expect(counter(root)).toBeNull();
    expect(root.querySelector('.titlebar-applied-text')?.textContent).toBe('2/3 active');
  });

  it('shows each page of the sidebar under its own title, with the counter where it belongs', async () => {
    const { root } = await start();
    for (const page of ALL_PAGES) {
      const entry = root.querySelector<HTMLButtonElement>(`.nav-entry[data-page="${page}"]`)!;
      await act(async () => entry.click());
      expect(title(root)).toBe(en.tabs[page]);
      expect(root.querySelector(`[data-page-body="${page}"]`)).not.toBeNull();
      const expected = page === 'overview' || page === 'startup' ? null : '2 of 3 tweaks active';
      expect(counter(root), page).toBe(expected);
    }
  });

  it('switches to search mode for a query that is not blank, and Escape leaves it', async () => {
    const { root } = await start();
    const input = root.querySelector<HTMLInputElement>('.header-search input')!;
    await type(input, '   ');
    expect(root.querySelector('.tweak-list')).toBeNull();
    expect(root.querySelector('.header-search-clear')).toBeNull();

    await type(input, ' dark ');
    expect(root.querySelector('.tweak-list')?.getAttribute('data-search-query')).toBe('dark');
    expect(root.querySelector('[data-page-body]')).toBeNull();
    expect(counter(root)).toBe('2 of 3 tweaks active');

    await act(async () => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(input.value).toBe('');
    expect(root.querySelector('[data-page-body="overview"]')).not.toBeNull();
  });

  it('starts in the stored language and theme', async () => {
    localStorage.setItem('zintrel-lang', 'de');
    localStorage.setItem('zintrel-theme', 'cyber_lime');
    const { root } = await start();
    expect(title(root)).toBe(dictionary.de.tabs.overview);
    expect(document.documentElement.getAttribute('data-theme')).toBe('cyber_lime');
  });

  it('shows the readings it was given and no gauge without one', async () => {
    const { root } = await start();
    const values = [...root.querySelectorAll('.titlebar-gauge-value')].map((node) => node.textContent);
    expect(values).toEqual(['38%', '50%']);
    await view!.unmount();

    const failed = await start({
      system_stats: () => {
        throw 'system monitor state is unavailable';
      },
    });
    expect(failed.root.querySelectorAll('.titlebar-gauge')).toHaveLength(0);
    await view!.unmount();

    const noCpu = await start({ system_stats: { cpu_usage: null, ram_used: 1, ram_total: 0 } });
    expect(noCpu.root.querySelectorAll('.titlebar-gauge')).toHaveLength(0);
  });

  it('shows a failed list load as the back end gave it, as text', async () => {
    const { root } = await start({
      list_tweaks: () => {
        throw HOSTILE;
      },
    });
    expect(root.querySelector('.toast-message')?.textContent).toBe(HOSTILE);
    expect(root.querySelector('.toast img')).toBeNull();
    expect(root.querySelector('.titlebar-applied-text')?.textContent).toBe('0/0 active');
  });
});

describe('a tweak name from the back end', () => {
  it('reaches the notice as text, never as markup', async () => {
    installScriptedHost({ apply_tweak: null });
    const toasts: Toast[] = [];
    await toggleTweak(
      {
        s: en,
        pushToast: (kind, message) => toasts.push({ id: toasts.length + 1, kind, message }),
        reloadLists: async () => undefined,
        setBusyId: () => undefined,
      },
      tweak('not_in_dictionary', false, HOSTILE),
    );
    view = await render(<ToastStack toasts={toasts} />);
    expect(view.container.querySelector('img')).toBeNull();
    expect(view.container.textContent).toBe(`"${HOSTILE}" applied.`);
  });
});

describe('a page action whose list reload fails', () => {
  const drift = (reverted: string[]) => ({ windowsUpdated: false, previousPatch: null, currentPatch: '22631.3447', reverted });
  const ledgerAnswers = (reverted: string[]) => ({
    drift_watch_enabled: false,
    list_crash_reports: [],
    check_update_drift: drift(reverted),
    list_audit_log: [{ ts: 1767625445, action: 'tweak-applied', target: 'dark_mode', elevated: false, success: true }],
  });
  it.each([
    ['a profile apply', 'profiles', { list_profiles: [{ format: 1, name: 'Gaming', created_at: '', tweaks: ['show_hidden_files'] }], apply_tweaks: [] }, 'Apply · Gaming', false],
    ['a ledger revert', 'ledger', { ...ledgerAnswers([]), rollback_tweak: null }, 'Revert · Dark mode', false],
    ['a drift re-apply', 'ledger', { ...ledgerAnswers(['dark_mode']), apply_tweaks: [] }, 'Re-apply the tweak', true],
  ] as const)('%s shows the reload error once and no success', async (_case, page, answers, buttonName, bannerKept) => {
    let listed = 0;
    const { root } = await start({
      ...answers,
      list_tweaks: () => {
        listed += 1;
        if (listed > 1) throw 'rollback store is locked';
        return baseAnswers.list_tweaks;
      },
    });
    await act(async () => root.querySelector<HTMLButtonElement>(`.nav-entry[data-page="${page}"]`)!.click());
    await settle();
    const button = [...root.querySelectorAll('button')].find(
      (candidate) => candidate.getAttribute('aria-label') === buttonName || candidate.textContent === buttonName,
    );
    await act(async () => button!.click());
    await settle();
    expect(listed).toBe(2);
    const toasts = [...root.querySelectorAll('.toast')].map((toast) => [
      toast.getAttribute('data-kind'),
      toast.querySelector('.toast-message')?.textContent,
    ]);
    expect(toasts).toEqual([['error', 'rollback store is locked']]);
    expect(root.querySelector('[data-card="drift-banner"]') !== null).toBe(bannerKept);
  });
});

describe('the document language', () => {
  it.each([
    [null, 'en'],
    ['pt', 'pt'],
    ['de', 'de'],
  ])('with the stored language %j is %s', async (stored, expected) => {
    document.documentElement.lang = 'xx';
    if (stored !== null) localStorage.setItem('zintrel-lang', stored);
    await start();
    expect(document.documentElement.lang).toBe(expected);
  });
});
