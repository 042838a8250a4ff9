import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from '../../i18n/en';
import { render, settle, installScriptedHost, type Answer, type Rendered } from '../../lib/test_support';
import type { CrashReport } from './crash_reports';
import { CrashReportsCard } from './CrashReportsCard';

const report = (process: string, message: string): CrashReport => ({
  ts: 1767625445,
  version: '1.14.3',
  process,
  message,
  location: 'src/app/run_app.cpp:42',
  thread: 'main',
});

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
  vi.restoreAllMocks();
});

async function showCard(answers: Record<string, Answer>) {
  const host = installScriptedHost(answers);
  const pushToast = vi.fn();
  view = await render(<CrashReportsCard s={en} pushToast={pushToast} />);
  await settle();
  return { host, pushToast, root: view.container };
}

const click = (root: HTMLElement, text: string) =>
  act(async () => [...root.querySelectorAll('button')].find((button) => button.textContent === text)!.click());
const chips = (root: HTMLElement) => [...root.querySelectorAll('[data-crash-process]')].map((chip) => chip.textContent);

describe('the crash reports card', () => {
  it.each([
    ['no reports', []],
    ['a failed listing', () => {
      throw 'could not resolve the app data folder: APPDATA is not set';
    }],
  ])('takes no room with %s', async (_case, answer) => {
    const { pushToast, root } = await showCard({ list_crash_reports: answer });
    expect(root.childElementCount).toBe(0);
    expect(pushToast).not.toHaveBeenCalled();
  });

  it('names the process by its text, copies the raw values, and reports a refused clipboard', async () => {
    const written: string[] = [];
    const writeText = vi.spyOn(navigator.clipboard, 'writeText').mockImplementation(async (text) => {
      written.push(text);
    });
    const { pushToast, root } = await showCard({
      list_crash_reports: [report('elevated', '<b>not markup</b>'), report('watcher', 'second')],
    });
    expect(chips(root)).toEqual(['admin-rights operation', 'main window']);
    expect(root.querySelector('[data-crash-message]')?.textContent).toBe('<b>not markup</b>');
    expect(root.querySelector('b')).toBeNull();

    await click(root, en.crashes.copy);
    expect(written).toHaveLength(1);
    expect(written[0].split('\n')).toHaveLength(7);
    expect(written[0]).toContain('] v1.14.3 (elevated)\n<b>not markup</b>\n');
    expect(written[0]).toContain('] v1.14.3 (watcher)\nsecond\n');
    expect(pushToast.mock.calls).toEqual([['success', en.crashes.copied]]);

    writeText.mockRejectedValue(new DOMException('Document is not focused.', 'NotAllowedError'));
    await click(root, en.crashes.copy);
    expect(pushToast.mock.calls[1]).toEqual(['error', 'Document is not focused.']);
  });

  it('disappears at once after a clear, and keeps the list when the clear fails', async () => {
    let refuse = true;
    const { host, pushToast, root } = await showCard({
      list_crash_reports: [report('app', 'boom')],
      clear_crash_reports: () => {
        if (refuse) throw 'Access is denied. (os error 5)';
        return null;
      },
    });
    await click(root, en.crashes.clear);
    expect(chips(root)).toEqual(['main window']);
    refuse = false;
    await click(root, en.crashes.clear);
    expect(root.childElementCount).toBe(0);
    expect(pushToast.mock.calls).toEqual([
      ['error', 'Access is denied. (os error 5)'],
      ['success', en.crashes.cleared],
    ]);
    expect(host.calls.filter((call) => call.command === 'list_crash_reports')).toHaveLength(1);
  });
});
