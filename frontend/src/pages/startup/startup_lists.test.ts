import { describe, expect, it } from 'vitest';
import { en } from '../../i18n/en';
import { matchesQuery } from './list_filter';
import { taskDetail, taskSearchText, triggerLabel, type ScheduledTaskEntry } from './scheduled_tasks';
import { startupDisplayName, startupListView, startupRowKey } from './startup_items';
import { startupItem as item } from './test_fixtures';

function task(path: string, fields: Partial<ScheduledTaskEntry> = {}): ScheduledTaskEntry {
  return {
    path,
    name: path.slice(path.lastIndexOf('\\') + 1),
    command: '',
    author: '',
    enabled: true,
    trigger: 'logon',
    requires_admin: false,
    ...fields,
  };
}

describe('startup item names', () => {
  it.each([
    ['folder', 'Tool.LNK', 'Tool'],
    ['folder', 'Tool.lnk.lnk', 'Tool.lnk'],
    ['folder', 'Team site.url', 'Team site'],
    ['folder', 'script.cmd', 'script.cmd'],
    ['folder', '.lnk', ''],
    ['run', 'Tool.lnk', 'Tool.lnk'],
    ['run32', 'Tool.URL', 'Tool.URL'],
  ])('a %s entry named %s shows as "%s"', (location, name, shown) => {
    expect(startupDisplayName(item(name, { location }))).toBe(shown);
  });

  it('keys the same name in two places apart', () => {
    const user = item('Updater');
    const machine = item('Updater', { scope: 'HKLM', location: 'run32' });
    expect([startupRowKey(user), startupRowKey(machine)]).toEqual(['HKCU:run:Updater', 'HKLM:run32:Updater']);
  });
});

describe('the startup list view', () => {
  const items = [
    item('Alpha', { enabled: false }),
    item('Gone', { orphaned: true, enabled: true }),
    item('Steam', { command: '"C:\\Games\\STEAM.exe" -silent', location: 'folder', name: 'Steam.lnk' }),
  ];

  it.each([
    ['', ['Alpha', 'Steam.lnk']],
    ['  steam  ', ['Steam.lnk']],
    ['gone', []],
    ['.lnk', []],
    ['alpha c:\\apps', ['Alpha']],
  ])('query %j shows %j and counts only what is listed', (query, names) => {
    const view = startupListView(items, query);
    expect(view.shown.map((shown) => shown.name)).toEqual(names);
    expect([view.visible.length, view.hiddenCount, view.enabledCount]).toEqual([2, 1, 1]);
  });

  it('lists nothing when every item is orphaned, but counts them', () => {
    const view = startupListView([item('A', { orphaned: true }), item('B', { orphaned: true })], '');
    expect([view.visible.length, view.hiddenCount, view.enabledCount]).toEqual([0, 2, 0]);
  });
});

describe('matching a query', () => {
  it.each([
    ['C:\\Games\\Steam.exe', '\tSTEAM ', true],
    ['Ärger Updater', 'ärger', true],
    ['Cloud Drive', 'drive cloud', false],
    ['anything', '   ', true],
  ])('%j against %j', (text, query, expected) => {
    expect(matchesQuery(text, query)).toBe(expected);
  });
});

describe('scheduled task rows', () => {
  it('search the path too, and show it when the task names no program', () => {
    const bare = task('\\Vendor\\Nightly check');
    expect(taskDetail(bare)).toBe('\\Vendor\\Nightly check');
    expect(matchesQuery(taskSearchText(bare), 'vendor\\')).toBe(true);
    const withProgram = task('\\Helper', { command: 'C:\\Helper\\run.exe' });
    expect(taskDetail(withProgram)).toBe('C:\\Helper\\run.exe');
  });

  it.each([
    ['boot', 'At boot'],
    ['logon', 'At sign-in'],
    ['Boot', 'At sign-in'],
    ['', 'At sign-in'],
  ])('trigger %j reads %j', (trigger, label) => {
    expect(triggerLabel(en, trigger)).toBe(label);
  });
});
