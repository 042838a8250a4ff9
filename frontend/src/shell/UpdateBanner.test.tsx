import { afterEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { setTransportForTesting, type Transport } from '../host';
import { CHANNEL_EVENT } from '../host/channel';
import type { EventHandler } from '../host/transport';
import { en } from '../i18n/en';
import { render, settle } from '../lib/test_support';
import { UpdateBanner } from './UpdateBanner';

interface Pending {
  command: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

// A host whose every call waits until the test answers it, and whose events the test sends.
function installManualHost() {
  const handlers = new Set<EventHandler>();
  const pending: Pending[] = [];
  const calls: string[] = [];
  const transport: Transport = {
    invoke: (command, args) => {
      calls.push(command);
      if (command.startsWith('plugin:event|')) return Promise.resolve(null);
      return new Promise((resolve, reject) => pending.push({ command, args, resolve, reject }));
    },
    subscribe: (handler) => {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    windowLabel: () => 'main',
  };
  setTransportForTesting(transport);
  const take = (command: string): Pending => {
    const at = pending.findIndex((call) => call.command === command);
    if (at < 0) throw new Error(`no pending ${command}; calls: ${calls.join(', ')}`);
    return pending.splice(at, 1)[0];
  };
  const emit = async (event: string, payload: unknown) => {
    await act(async () => {
      for (const handler of [...handlers]) handler(event, payload);
    });
  };
  const answer = async (command: string, value: unknown) => {
    take(command).resolve(value);
    await settle();
  };
  const fail = async (command: string, error: unknown) => {
    take(command).reject(error);
    await settle();
  };
  const checks = () => calls.filter((command) => command === 'plugin:updater|check').length;
  return { take, emit, answer, fail, checks, calls };
}

const record = (version: string, rid = 1) => ({
  rid,
  currentVersion: '1.14.3',
  version,
  date: null,
  body: null,
  rawJson: {},
});

async function mount() {
  const toasts: string[] = [];
  const view = await render(<UpdateBanner s={en} onToast={(kind, message) => toasts.push(`${kind}: ${message}`)} />);
  await settle();
  const text = () => view.container.textContent ?? '';
  const click = async (label: string) => {
    const button = [...view.container.querySelectorAll('button')].find((b) => b.textContent === label);
    if (!button) throw new Error(`no button ${label}`);
    await act(async () => button.click());
    await settle();
  };
  return { view, toasts, text, click };
}

afterEach(() => setTransportForTesting(null));

describe('the update banner', () => {
  it('offers a newer version and shows the download rising, then installing, then restarts', async () => {
    const host = installManualHost();
    const { text, click } = await mount();
    expect(text()).toBe('');
    await host.answer('plugin:updater|check', record('1.15.0', 7));
    expect(text()).toContain('Update available: v1.15.0');

    await click('Install and restart');
    const download = host.take('plugin:updater|download_and_install');
    const id = download.args.onEvent as number;
    expect(download.args.rid).toBe(7);
    expect(text()).toContain('Downloading... 0%');
    const send = (index: number, message: unknown) => host.emit(CHANNEL_EVENT, { id, index, message });
    await send(0, { event: 'Started', data: { contentLength: 1000 } });
    await send(1, { event: 'Progress', data: { chunkLength: 245 } });
    expect(text()).toContain('Downloading... 25%');
    await send(2, { event: 'Progress', data: { chunkLength: 500 } });
    expect(text()).toContain('Downloading... 75%');
    // More bytes than announced stop at 100.
    await send(3, { event: 'Progress', data: { chunkLength: 900 } });
    expect(text()).toContain('Downloading... 100%');
    await send(4, { event: 'Finished' });
    expect(text()).toContain('Installing...');
    expect(host.calls).not.toContain('plugin:process|restart');
    await host.emit(CHANNEL_EVENT, { id, index: 5, end: true });
    download.resolve(null);
    await settle();
    await host.answer('plugin:process|restart', null);
    expect(host.calls.filter((c) => c === 'plugin:process|restart')).toHaveLength(1);
    expect(text()).toContain('Installing...');
  });

  it('stays at 0% without a length, and after a failure offers the same version again from 0%', async () => {
    const host = installManualHost();
    const { text, click, toasts } = await mount();
    await host.answer('plugin:updater|check', record('1.15.0'));
    await click('Install and restart');
    const first = host.take('plugin:updater|download_and_install');
    const id = first.args.onEvent as number;
    await host.emit(CHANNEL_EVENT, { id, index: 0, message: { event: 'Started', data: { contentLength: null } } });
    await host.emit(CHANNEL_EVENT, { id, index: 1, message: { event: 'Progress', data: { chunkLength: 5000 } } });
    expect(text()).toContain('Downloading... 0%');
    first.reject('The signature verification failed');
    await settle();
    expect(toasts).toEqual(['error: Update failed: The signature verification failed']);
    expect(text()).toContain('Update available: v1.15.0');
    expect(text()).toContain('Install and restart');

    await click('Install and restart');
    expect(text()).toContain('Downloading... 0%');
    expect(host.take('plugin:updater|download_and_install').args.rid).toBe(1);
  });

  it('shows again on a reopening after "Later", and only when that check finds an update', async () => {
    const host = installManualHost();
    const { text, click, toasts } = await mount();
    await host.answer('plugin:updater|check', record('1.15.0'));
    await click('Later');
    expect(text()).toBe('');

    await host.emit('app-reopened', null);
    await host.answer('plugin:updater|check', null);
    expect(text()).toBe('');
    await host.emit('app-reopened', null);
    await host.fail('plugin:updater|check', 'the request failed: no route');
    expect(text()).toBe('');
    expect(toasts).toEqual(['error: Update check failed: the request failed: no route']);

    await host.emit('app-reopened', null);
    await host.answer('plugin:updater|check', record('1.16.0', 2));
    expect(text()).toContain('Update available: v1.16.0');
  });

  it('runs no second check for a reopening during the first, nor any during an installation', async () => {
    const host = installManualHost();
    const { text, click } = await mount();
    await host.emit('app-reopened', null);
    expect(host.checks()).toBe(1);
    await host.answer('plugin:updater|check', record('1.15.0'));
    expect(text()).toContain('v1.15.0');
    await settle();
    expect(host.checks()).toBe(1);

    await click('Install and restart');
    await host.emit('app-reopened', null);
    expect(host.checks()).toBe(1);
  });

  it('shows no banner when the check fails, only the notice', async () => {
    const host = installManualHost();
    const { text, toasts } = await mount();
    await host.fail('plugin:updater|check', 'Could not fetch a valid release JSON from the remote');
    expect(text()).toBe('');
    expect(toasts).toEqual(['error: Update check failed: Could not fetch a valid release JSON from the remote']);
  });
});
