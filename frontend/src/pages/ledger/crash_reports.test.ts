import { describe, expect, it } from 'vitest';
import { crashReportsText, type CrashReport } from './crash_reports';

const newest: CrashReport = {
  ts: 1767625445,
  version: '1.14.3',
  process: 'elevated',
  message: 'could not open %USERPROFILE%\\game.cfg',
  location: 'src/app/run_app.cpp:42',
  thread: 'main',
};
const older: CrashReport = { ...newest, ts: 1767539045, process: 'helper', message: 'boom', thread: 'watcher' };

describe('crashReportsText', () => {
  it('gives two reports as six lines with one empty line between them, newest first', () => {
    expect(crashReportsText([newest, older])).toBe(
      [
        '[2026-01-05T15:04:05.000Z] v1.14.3 (elevated)',
        'could not open %USERPROFILE%\\game.cfg',
        'at src/app/run_app.cpp:42 on thread main',
        '',
        '[2026-01-04T15:04:05.000Z] v1.14.3 (helper)',
        'boom',
        'at src/app/run_app.cpp:42 on thread watcher',
      ].join('\n'),
    );
  });

  it('writes the dash for a time beyond the range of a date', () => {
    expect(crashReportsText([{ ...newest, ts: 9e15 }]).split('\n')[0]).toBe('[—] v1.14.3 (elevated)');
  });
});
