import { describe, expect, it } from 'vitest';
import { en } from '../../i18n/en';
import { ledgerActionLabel } from './action_labels';

describe('ledgerActionLabel', () => {
  it.each([
    ['tweak-applied', 'Tweak applied'],
    ['tweak-reverted', 'Tweak reverted'],
    ['cleanup', 'Cleanup'],
    ['files-deleted', 'Files deleted'],
    ['disk-optimize', 'Disk optimization'],
    ['startup-change', 'Startup change'],
    ['restore-point', 'Restore point'],
    ['memory-purge', 'memory-purge'],
    ['constructor', 'constructor'],
    ['Tweak-Applied', 'Tweak-Applied'],
  ])('%s reads %s', (action, label) => {
    expect(ledgerActionLabel(en, action)).toBe(label);
  });
});
