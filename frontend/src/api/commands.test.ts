import { afterEach, describe, expect, it } from 'vitest';
import { setTransportForTesting } from '../host';
import { installScriptedHost } from '../lib/test_support';
import { call } from './commands';

afterEach(() => setTransportForTesting(null));

describe('call', () => {
  it('sends a command without arguments an empty object, and the arguments of others unchanged', async () => {
    const host = installScriptedHost({ list_tweaks: [], run_cleanup_selected: { freed_bytes: 1, deleted_count: 1, skipped_count: 0 } });
    await call('list_tweaks');
    await call('run_cleanup_selected', { id: 'temp', names: ['a', 'b'] });
    expect(host.calls).toEqual([
      { command: 'list_tweaks', args: {} },
      { command: 'run_cleanup_selected', args: { id: 'temp', names: ['a', 'b'] } },
    ]);
  });

  it('rejects with the back end\'s error value unchanged', async () => {
    installScriptedHost({});
    await expect(call('flush_dns_cache')).rejects.toBe('Command flush_dns_cache not found');
  });
});
