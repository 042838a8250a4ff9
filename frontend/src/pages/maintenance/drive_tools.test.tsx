import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { setTransportForTesting } from '../../host';
import { en } from '../../i18n/en';
import { installEventHost as eventHost, render, settle, type Rendered } from '../../lib/test_support';
import type { DriveInfo } from './drive_records';
import { DriveTools } from './DriveTools';

const drive = (letter: string, media_type: string, is_system: boolean): DriveInfo => ({
  letter,
  media_type,
  total_bytes: 500 * 2 ** 30,
  free_bytes: 200 * 2 ** 30,
  is_system,
});

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  setTransportForTesting(null);
});

const pressed = () => view!.container.querySelector('.drive-choice[aria-pressed="true"]')?.textContent;
const healthy = () => ({ drive: 'X:', media_type: 'SSD', status: 'Healthy' });

describe('DriveTools', () => {
  it.each([
    ['the system drive', [drive('D:', 'HDD', false), drive('C:', 'SSD', true)], 'C: · SSD · 200.00 GB free'],
    ['the first drive when none is the system drive', [drive('E:', 'HDD', false), drive('F:', 'SSD', false)], 'E: · HDD · 200.00 GB free'],
  ])('selects %s', async (_case, drives, expected) => {
    eventHost({ list_drives_cmd: () => drives, disk_health: healthy });
    view = await render(<DriveTools s={en} onToast={() => undefined} />);
    await settle();
    expect(pressed()).toBe(expected);
  });

  it.each([
    ['no drive', () => []],
    ['a failed list', () => Promise.reject('could not list the drives')],
  ])('draws nothing for %s', async (_case, list) => {
    eventHost({ list_drives_cmd: list, disk_health: healthy });
    view = await render(<DriveTools s={en} onToast={() => undefined} />);
    await settle();
    expect(view.container.innerHTML).toBe('');
  });

  it('hides the health card for a drive whose health failed and asks again for the next drive', async () => {
    const host = eventHost({
      list_drives_cmd: () => [drive('C:', 'SSD', true), drive('D:', 'HDD', false)],
      disk_health: ({ drive: letter }) =>
        letter === 'C:' ? Promise.reject('could not run PowerShell: denied') : { drive: 'D:', media_type: 'HDD', status: 'Degraded' },
    });
    view = await render(<DriveTools s={en} onToast={() => undefined} />);
    await settle();
    expect(view.container.querySelector('[data-testid="drive-health"]')).toBeNull();
    await act(async () => view!.container.querySelectorAll<HTMLButtonElement>('.drive-choice')[1].click());
    await settle();
    const status = view.container.querySelector('.disk-health-status')!;
    expect([status.textContent, status.getAttribute('data-tone')]).toEqual(['Unknown', 'unknown']);
    expect(host.calls.filter(([command]) => command === 'disk_health').map(([, args]) => args.drive)).toEqual(['C:', 'D:']);
  });
});

describe('SecureDefragCard', () => {
  it('shows the live progress of any drive, then the outcome of its own run', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const toasts: [string, string][] = [];
    const host = eventHost({
      list_drives_cmd: () => [drive('C:', 'Unknown', true)],
      disk_health: healthy,
      secure_defrag: () => new Promise((resolve) => (finish = resolve)),
    });
    view = await render(<DriveTools s={en} onToast={(kind, message) => toasts.push([kind, message])} />);
    await settle();
    const card = view.container.querySelector('[data-testid="secure-defrag"]')!;
    expect(card.textContent).toContain('This drive is not confirmed mechanical');
    const start = card.querySelector<HTMLButtonElement>('.defrag-start')!;
    await act(async () => start.click());
    expect([start.disabled, start.textContent]).toEqual([true, 'Running...']);

    const label = () => card.querySelector('.defrag-progress-label')?.textContent;
    expect(label()).toBe('Optimising · Working...');
    expect(card.querySelector('.defrag-sweep')).not.toBeNull();

    await host.emit('secure-defrag-progress', { phase: 'analyze', drive: 'Z:', percent: 27, line: 'Analysis:  27% complete...', done: false });
    expect(label()).toBe('Analysing · 27%');
    expect(card.querySelector<HTMLElement>('.defrag-bar')?.style.width).toBe('27%');
    expect(card.querySelector('.defrag-progress-line')?.getAttribute('title')).toBe('Analysis:  27% complete...');

    await host.emit('secure-defrag-progress', { phase: 'analyze', drive: 'C:', percent: null, line: 'Volume size = 476.00 GB', done: false });
    expect(label()).toBe('Analysing · Working...');
    expect(card.querySelector('.defrag-bar')).toBeNull();

    await act(async () =>
      finish({ drive: 'C:', media_type: 'Unknown', operation: 'retrim', summary: 'The operation completed successfully.', analysis: [] }),
    );
    await settle();
    expect(card.querySelector('[data-testid="defrag-progress"]')).toBeNull();
    expect(card.querySelector('[data-testid="defrag-result"]')?.textContent).toBe('Retrim complete.The operation completed successfully.');
    expect(toasts).toEqual([['success', 'The operation completed successfully.']]);
    expect(start.disabled).toBe(false);
  });

  it('gives a new idle card to another drive while the optimiser keeps its run', async () => {
    const finish: Record<string, (value: unknown) => void> = {};
    const pending = (name: string) => () => new Promise((resolve) => (finish[name] = resolve));
    const toasts: [string, string][] = [];
    eventHost({
      list_drives_cmd: () => [drive('C:', 'SSD', true), drive('D:', 'HDD', false)],
      disk_health: healthy,
      optimize_disk: pending('optimize'),
      secure_defrag: pending('defrag'),
    });
    view = await render(<DriveTools s={en} onToast={(kind, message) => toasts.push([kind, message])} />);
    await settle();
    const optimize = () => view!.container.querySelector<HTMLButtonElement>('[data-testid="disk-optimize"] button')!;
    const start = () => view!.container.querySelector<HTMLButtonElement>('.defrag-start')!;
    await act(async () => optimize().click());
    await act(async () => start().click());
    await act(async () => view!.container.querySelectorAll<HTMLButtonElement>('.drive-choice')[1].click());

    expect(optimize().disabled).toBe(true);
    expect([start().disabled, start().textContent]).toEqual([false, 'Start']);
    expect(view.container.querySelector('.defrag-chip')?.textContent).toBe('D: · HDD');
    expect(view.container.textContent).toContain('This drive is mechanical');

    await act(async () => finish.optimize({ drive: 'C:', media_type: 'SSD', summary: 'done' }));
    await act(async () => finish.defrag({ drive: 'C:', media_type: 'SSD', operation: 'retrim', summary: 'Retrim done.', analysis: ['a'] }));
    await settle();
    expect(toasts).toEqual([
      ['success', 'Drive (SSD) optimized successfully.'],
      ['success', 'Retrim done.'],
    ]);
    expect(optimize().disabled).toBe(false);
    expect(view.container.querySelector('[data-testid="defrag-result"]')).toBeNull();
  });
});
