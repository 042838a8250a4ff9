import { act, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { render, type Rendered } from './test_support';
import { useFocusTrap } from './use_focus_trap';

function Dialog({ onClose, controls }: { onClose: () => void; controls: number }) {
  const trap = useFocusTrap<HTMLDivElement>();
  return (
    <div ref={trap} role="dialog" aria-modal="true" tabIndex={-1}>
      {Array.from({ length: controls }, (_, index) => (
        <button key={index} type="button" data-control={index} onClick={onClose}>
          {`control ${index}`}
        </button>
      ))}
      <button type="button" disabled>
        never a stop
      </button>
    </div>
  );
}

function Page({ controls = 2 }: { controls?: number }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" data-opener="" onClick={() => setOpen(true)}>
        open
      </button>
      <button type="button" data-behind="">
        behind
      </button>
      {open && <Dialog controls={controls} onClose={() => setOpen(false)} />}
    </>
  );
}

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

const q = <T extends HTMLElement = HTMLElement>(selector: string) => view!.container.querySelector<T>(selector)!;
const active = () => document.activeElement as HTMLElement | null;

async function openDialog(controls?: number) {
  view = await render(<Page controls={controls} />);
  q('[data-opener]').focus();
  await act(async () => q('[data-opener]').click());
}

/** Presses Tab where the focus is; answers whether the trap took the key from the browser. */
function tab(shiftKey = false): boolean {
  const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true });
  (active() ?? document.body).dispatchEvent(event);
  return event.defaultPrevented;
}

describe('useFocusTrap', () => {
  it('moves the focus into the dialog itself on open, and back to the opener on close', async () => {
    await openDialog();
    expect(active()?.getAttribute('role')).toBe('dialog');
    await act(async () => q('[data-control="1"]').click());
    expect(q('[role="dialog"]')).toBeNull();
    expect(active()).toBe(q('[data-opener]'));
  });

  it.each([
    ['Tab on the last control', '[data-control="1"]', false, '0'],
    ['Shift+Tab on the first control', '[data-control="0"]', true, '1'],
    ['Tab on the dialog itself', '[role="dialog"]', false, '0'],
    ['Shift+Tab on the dialog itself', '[role="dialog"]', true, '1'],
    ['Tab from behind the dialog', '[data-behind]', false, '0'],
  ])('%s stays inside', async (_case, from, shift, expected) => {
    await openDialog();
    q(from).focus();
    expect(tab(shift)).toBe(true);
    expect(active()?.getAttribute('data-control')).toBe(expected);
  });

  it('leaves Tab between the controls to the browser', async () => {
    await openDialog();
    q('[data-control="0"]').focus();
    expect(tab()).toBe(false);
    expect(active()?.getAttribute('data-control')).toBe('0');
  });

  it('takes back the focus that lands behind it, and holds it without any control', async () => {
    await openDialog(0);
    q('[data-behind]').focus();
    expect(active()?.getAttribute('role')).toBe('dialog');
    expect(tab()).toBe(true);
    expect(active()?.getAttribute('role')).toBe('dialog');
  });
});
