import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BrowserCacheEntry } from '../../api/browsers';
import type { CleanupPreview, CleanupTarget, PreviewItem } from '../../api/cleanup';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import { CleanupConfirmDialog } from '../../shell/CleanupConfirmDialog';
import { BrowserCleanupCard } from './BrowserCleanupCard';
import { CleanupTargetCard } from './CleanupTargetCard';

const MiB = 2 ** 20;
const temp: CleanupTarget = { id: 'temp_cleanup', name: 'Clean temporary files', description: 'd', requires_admin: false };
const update: CleanupTarget = { id: 'winupdate_cache_cleanup', name: 'Clear Windows Update cache', description: 'd', requires_admin: true };

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

const text = (selector: string) => view!.container.querySelector(selector)?.textContent ?? null;
const button = (label: string) =>
  [...view!.container.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement | undefined;
const click = (element: Element | undefined) => act(async () => (element as HTMLElement).click());

function preview(items: PreviewItem[], extra: Partial<CleanupPreview> = {}): CleanupPreview {
  return {
    items,
    total_bytes: items.reduce((sum, item) => sum + item.bytes, 0),
    item_count: items.length,
    truncated: false,
    accessible: true,
    ...extra,
  };
}

async function openDialog(answer: unknown) {
  installScriptedHost({ preview_cleanup: answer });
  const props = { onCancel: vi.fn(), onConfirmAll: vi.fn(), onConfirmSelected: vi.fn() };
  view = await render(<CleanupConfirmDialog s={en} info={temp} displayName="Clean temporary files" {...props} />);
  await settle();
  return props;
}

describe('CleanupConfirmDialog', () => {
  const items = [
    { name: 'cache', is_dir: true, bytes: 3 * MiB },
    { name: 'a.tmp', is_dir: false, bytes: 2 * MiB },
    { name: '<b>bold</b>', is_dir: false, bytes: MiB },
  ];

  it('runs the whole target while nothing is unticked, the totals counting entries not listed', async () => {
    const props = await openDialog(preview(items, { truncated: true, total_bytes: 100 * MiB, item_count: 700 }));
    expect(text('.modal-body')).toBe('"Clean temporary files" will move the matching files to the Windows Recycle Bin. You can restore them from there until it\'s emptied.');
    expect(text('.cleanup-summary')).toBe('3 items selected · 100.0 MB');
    expect(view!.container.textContent).toContain(en.cleanupConfirm.previewTruncated);
    // Names are text, and a folder's backslash is only shown.
    expect([...view!.container.querySelectorAll('.cleanup-row-name')].map((n) => n.textContent)).toEqual(['cache\\', 'a.tmp', '<b>bold</b>']);
    expect(view!.container.querySelector('b')).toBeNull();
    await click(button('Move to Recycle Bin'));
    expect(props.onConfirmAll).toHaveBeenCalledOnce();
    expect(props.onConfirmSelected).not.toHaveBeenCalled();
  });

  it('sends the ticked names once one is unticked, and nothing runs with none ticked', async () => {
    const props = await openDialog(preview(items));
    const boxes = () => [...view!.container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')];
    await click(boxes()[1]);
    expect(text('.cleanup-summary')).toBe('2 items selected · 4.0 MB');
    await click(button('Clean selected'));
    expect(props.onConfirmSelected).toHaveBeenCalledWith(['cache', '<b>bold</b>']);

    await click(boxes()[0]);
    await click(boxes()[2]);
    expect(text('.cleanup-summary')).toBe('0 items selected · 0 MB');
    expect(button('Clean selected')!.disabled).toBe(true);
  });

  it.each([
    ['an empty folder', preview([]), en.cleanupConfirm.previewEmpty, true],
    ['a folder it may not read', preview([], { accessible: false }), en.cleanupConfirm.previewNotAccessible, false],
    ['a failed preview', () => Promise.reject('unknown cleanup action: x'), null, false],
    ['a preview still on its way', () => new Promise(() => undefined), en.cleanupConfirm.previewLoading, false],
  ])('for %s shows its note and the confirm runs the whole target unless disabled', async (_case, answer, note, disabled) => {
    const props = await openDialog(answer);
    expect(text('.cleanup-note')).toBe(note);
    const confirm = button('Move to Recycle Bin')!;
    expect(confirm.disabled).toBe(disabled);
    await click(confirm);
    expect(props.onConfirmAll).toHaveBeenCalledTimes(disabled ? 0 : 1);
    await click(button('Cancel'));
    expect(props.onCancel).toHaveBeenCalledOnce();
  });
});

describe('CleanupTargetCard', () => {
  it('shows the admin badge where rights are needed and waits while busy', async () => {
    const onRun = vi.fn();
    const card = (info: CleanupTarget, busy: boolean) => (
      <CleanupTargetCard s={en} info={info} text={{ name: info.name, description: 'text' }} busy={busy} onRun={onRun} />
    );
    view = await render(card(update, false));
    expect(text('h2')).toBe('Clear Windows Update cacheAdmin');
    await click(button('Clean up'));
    expect(onRun).toHaveBeenCalledWith(update);
    await view.rerender(card(temp, true));
    expect(text('h2')).toBe('Clean temporary files');
    expect(button('...')!.disabled).toBe(true);
  });
});

describe('BrowserCleanupCard', () => {
  const chrome: BrowserCacheEntry = { id: 'chrome', name: 'Google Chrome', running: false, cache_bytes: 5 * MiB, cookies_bytes: MiB };
  const opera: BrowserCacheEntry = { id: 'opera', name: 'Opera', running: true, cache_bytes: MiB, cookies_bytes: MiB };
  const line = (id: string) => text(`[data-browser="${id}"] span`);

  it.each([
    ['no browser', () => []],
    ['a failed list', () => Promise.reject('denied')],
  ])('says none is found for %s', async (_case, list) => {
    installScriptedHost({ list_browser_cleanup: list });
    view = await render(<BrowserCleanupCard s={en} onToast={() => undefined} />);
    await settle();
    expect(text('.browser-none')).toBe('No supported browser found on this PC.');
  });

  it('clears a closed browser, zeroing its row, and refuses a running one', async () => {
    const toasts: string[] = [];
    installScriptedHost({ list_browser_cleanup: [chrome, opera], run_browser_cleanup: { freed_bytes: 6 * MiB } });
    view = await render(<BrowserCleanupCard s={en} onToast={(kind, message) => toasts.push(`${kind} ${message}`)} />);
    await settle();
    expect(line('opera')).toBe('Close Opera to clear it.');
    expect((view.container.querySelector('[data-browser="opera"] button') as HTMLButtonElement).disabled).toBe(true);
    expect(line('chrome')).toBe('Cache 5.0 MB · Cookies 1.0 MB');
    await click(view.container.querySelector('[data-browser="chrome"] button')!);
    await settle();
    expect(toasts).toEqual(['success Google Chrome: 6.0 MB freed.']);
    expect(line('chrome')).toBe('Cache 0 MB · Cookies 0 MB');
  });

  it('keeps the row of a refused clearing and moves the mark to the row pressed last', async () => {
    const toasts: string[] = [];
    const pending: ((value: unknown) => void)[] = [];
    const edge = { ...chrome, id: 'edge', name: 'Microsoft Edge' };
    installScriptedHost({
      list_browser_cleanup: [chrome, edge],
      run_browser_cleanup: ({ id }: Record<string, unknown>) =>
        id === 'chrome' ? Promise.reject('Google Chrome is running - close it first') : new Promise((resolve) => pending.push(resolve)),
    });
    view = await render(<BrowserCleanupCard s={en} onToast={(kind, message) => toasts.push(`${kind} ${message}`)} />);
    await settle();
    await click(view.container.querySelector('[data-browser="edge"] button')!);
    expect(text('[data-browser="edge"] button')).toBe('Clearing...');
    await click(view.container.querySelector('[data-browser="chrome"] button')!);
    await settle();
    expect(toasts).toEqual(['error Google Chrome is running - close it first']);
    expect(line('chrome')).toBe('Cache 5.0 MB · Cookies 1.0 MB');
    expect(text('[data-browser="edge"] button')).toBe('Clear');
    await act(async () => pending[0]({ freed_bytes: 0 }));
    await settle();
    expect(toasts.at(-1)).toBe('success Microsoft Edge: 0 MB freed.');
  });
});
