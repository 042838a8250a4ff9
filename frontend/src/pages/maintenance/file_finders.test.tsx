import { act, createElement } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { DuplicateGroup, LargeFile } from '../../api/files';
import { en } from '../../i18n/en';
import { installScriptedHost, render, settle, type Rendered } from '../../lib/test_support';
import { DuplicateFinderPanel } from './DuplicateFinderPanel';
import { LargeFileFinderPanel } from './LargeFileFinderPanel';

const MB = 1048576;

describe('file finders', () => {
  let view: Rendered | undefined;
  const toasts: [string, string][] = [];
  afterEach(async () => {
    await view?.unmount();
    view = undefined;
    toasts.length = 0;
  });

  const show = async (panel: typeof DuplicateFinderPanel | typeof LargeFileFinderPanel) => {
    view = await render(createElement(panel, { s: en, onToast: (kind, message) => toasts.push([kind, message]) }));
  };
  const click = async (element: Element) => {
    await act(async () => (element as HTMLElement).click());
    await settle();
  };
  const action = () => view!.container.querySelector('.finder-action')!;
  const move = () => view!.container.querySelector<HTMLButtonElement>('.finder-move');
  const rows = () => [...view!.container.querySelectorAll('[data-testid="file-row"]')];
  const headings = () => [...view!.container.querySelectorAll('.finder-group .finder-muted')].map((p) => p.textContent);

  it('asks for a folder only, scans it, and a cancelled dialog keeps the earlier list', async () => {
    let dialog: string | null = 'C:\\Data';
    const groups: DuplicateGroup[] = [{ size: MB, paths: ['C:\\Data\\a', 'C:\\Data\\b', 'C:\\Data\\c'] }];
    const host = installScriptedHost({ 'plugin:dialog|open': () => dialog, scan_duplicates: groups });
    await show(DuplicateFinderPanel);
    await click(action());
    expect(host.calls.slice(0, 2)).toEqual([
      { command: 'plugin:dialog|open', args: { options: { directory: true, multiple: false } } },
      { command: 'scan_duplicates', args: { root: 'C:\\Data' } },
    ]);
    expect(headings()).toEqual(['3 copies · 1.0 MB each']);
    dialog = null;
    await click(action());
    expect(headings()).toEqual(['3 copies · 1.0 MB each']);
    expect(host.calls.filter((c) => c.command === 'scan_duplicates')).toHaveLength(1);
  });

  it('moves the ticked copies in tick order and drops groups left with one path', async () => {
    const groups: DuplicateGroup[] = [
      { size: MB, paths: ['a1', 'a2', 'a3'] },
      { size: 10, paths: ['b1', 'b2'] },
    ];
    const host = installScriptedHost({
      'plugin:dialog|open': 'root',
      scan_duplicates: groups,
      // The back end skipped one of them: the list still drops both.
      delete_files: { freed_bytes: MB, deleted_count: 1, skipped_count: 1 },
    });
    await show(DuplicateFinderPanel);
    await click(action());
    expect(move()!.disabled).toBe(true);
    await click(rows()[4]); // b2
    await click(rows()[0]); // a1
    expect(move()!.textContent).toBe('Move to Recycle Bin (2 selected)');
    await click(move()!);
    expect(host.calls.at(-1)).toEqual({ command: 'delete_files', args: { paths: ['b2', 'a1'] } });
    expect(toasts).toEqual([['success', '1 files moved to Recycle Bin (1.0 MB freed).']]);
    expect(headings()).toEqual(['2 copies · 1.0 MB each']);
    expect(rows().map((row) => row.textContent)).toEqual(['a2', 'a3']);
  });

  it('toasts an empty scan and a failed one, and shows no list', async () => {
    installScriptedHost({ 'plugin:dialog|open': 'x', scan_large_files: [] });
    await show(LargeFileFinderPanel);
    await click(action());
    expect(toasts).toEqual([['success', 'No files found over 100.0 MB.']]);
    await view!.unmount();
    const host = installScriptedHost({
      'plugin:dialog|open': 'x',
      scan_large_files: () => Promise.reject('the selected path is not a valid folder'),
    });
    await show(LargeFileFinderPanel);
    await click(action());
    expect(host.calls.at(-1)).toEqual({ command: 'scan_large_files', args: { root: 'x', minBytes: 104857600 } });
    expect(toasts.at(-1)).toEqual(['error', 'the selected path is not a valid folder']);
    expect(move()).toBeNull();
  });

  it.each([
    ['duplicate', DuplicateFinderPanel, 'scan_duplicates'],
    ['large-file', LargeFileFinderPanel, 'scan_large_files'],
  ] as const)('the %s finder shows a failed folder dialog as an error toast and scans nothing', async (_name, panel, scanCommand) => {
    const host = installScriptedHost({ 'plugin:dialog|open': () => Promise.reject('the folder dialog could not be shown') });
    await show(panel);
    await click(action());
    expect(toasts).toEqual([['error', 'the folder dialog could not be shown']]);
    expect(host.calls.map((c) => c.command)).not.toContain(scanCommand);
    expect((action() as HTMLButtonElement).disabled).toBe(false);
  });

  it.each([
    // Nothing moved and something skipped: the same text, as the failure it is.
    [{ freed_bytes: 0, deleted_count: 0, skipped_count: 2 }, ['error', '0 files moved to Recycle Bin (0 MB freed).']],
    [{ freed_bytes: 10, deleted_count: 1, skipped_count: 1 }, ['success', '1 files moved to Recycle Bin (0.0 MB freed).']],
  ])('a move that answers %j toasts %j', async (answer, toast) => {
    installScriptedHost({ 'plugin:dialog|open': 'root', scan_duplicates: [{ size: 10, paths: ['a', 'b'] }], delete_files: answer });
    await show(DuplicateFinderPanel);
    await click(action());
    await click(rows()[0]);
    await click(rows()[1]);
    await click(move()!);
    expect(toasts).toEqual([toast]);
    expect(rows()).toEqual([]);
  });

  it('lists large files with their sizes and removes the moved ones', async () => {
    const files: LargeFile[] = [
      { path: 'C:\\big.iso', size: 2 * 1024 * MB },
      { path: 'C:\\<b>x</b>.bin', size: 100 * MB },
    ];
    installScriptedHost({ 'plugin:dialog|open': 'C:\\', scan_large_files: files, delete_files: { freed_bytes: 2 * 1024 * MB, deleted_count: 1, skipped_count: 0 } });
    await show(LargeFileFinderPanel);
    await click(action());
    expect(view!.container.querySelector('.finder-found > .finder-muted')!.textContent).toBe('2 files found');
    // A path is text, never markup.
    expect(rows().map((row) => row.textContent)).toEqual(['2.00 GBC:\\big.iso', '100.0 MBC:\\<b>x</b>.bin']);
    await click(rows()[0]);
    expect(move()!.textContent).toBe('Move 1 selected to Recycle Bin');
    await click(move()!);
    expect(toasts).toEqual([['success', '1 files moved, 2.00 GB freed.']]);
    expect(rows().map((row) => row.textContent)).toEqual(['100.0 MBC:\\<b>x</b>.bin']);
  });
});
