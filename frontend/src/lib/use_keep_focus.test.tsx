import { act, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { render, type Rendered } from './test_support';
import { useKeepFocus } from './use_keep_focus';

// A panel whose form is replaced by what it submitted.
function Panel() {
  const panel = useKeepFocus<HTMLDivElement>();
  const [sent, setSent] = useState(false);
  return (
    <>
      <div ref={panel} tabIndex={-1} data-panel="">
        {sent ? (
          <p>done</p>
        ) : (
          <button type="button" data-send="" onClick={() => setSent(true)}>
            send
          </button>
        )}
      </div>
      <button type="button" data-outside="">
        outside
      </button>
    </>
  );
}

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

describe('a panel that keeps the focus', () => {
  it.each([
    ['the focus on the sent control', 'data-panel', false],
    ['the focus moved out of the panel', 'data-outside', true],
  ])('the form replaced with %s: the focus ends on [%s]', async (_, holder, movedOut) => {
    view = await render(<Panel />);
    const send = view.container.querySelector<HTMLButtonElement>('[data-send]')!;
    send.focus();
    if (movedOut) view.container.querySelector<HTMLButtonElement>('[data-outside]')!.focus();
    await act(async () => send.click());
    await act(() => new Promise((done) => setTimeout(done, 5)));
    expect(document.activeElement?.hasAttribute(holder)).toBe(true);
  });
});
