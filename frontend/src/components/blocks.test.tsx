import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dictionary } from '../i18n';
import { en } from '../i18n/en';
import { render, type Rendered } from '../lib/test_support';
import { ListSearchBox, StatusChip, ToggleSwitch } from '.';

let view: Rendered | undefined;
afterEach(async () => {
  await view?.unmount();
  view = undefined;
});

describe('ToggleSwitch', () => {
  it('shows the state it is given and refuses clicks while busy, staying focusable', async () => {
    const onClick = vi.fn();
    view = await render(<ToggleSwitch checked busy onClick={onClick} s={en} />);
    const button = view.container.querySelector('button')!;
    await act(async () => button.click());
    expect(onClick).not.toHaveBeenCalled();
    expect(button.getAttribute('aria-disabled')).toBe('true');
    // A disabled button would lose the keyboard focus while the change runs.
    expect(button.disabled).toBe(false);
    expect(button.getAttribute('aria-pressed')).toBe('true');
    expect(button.textContent).toBe('On');
    expect(view.container.querySelector('.toggle-switch-knob .toggle-switch-spinner')).not.toBeNull();

    await view.rerender(<ToggleSwitch checked={false} busy={false} onClick={onClick} s={en} />);
    await act(async () => button.click());
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(button.getAttribute('aria-pressed')).toBe('false');
    expect(button.hasAttribute('aria-disabled')).toBe(false);
  });
});

describe('StatusChip', () => {
  it.each([
    ['error', true, 'alert', true, false],
    ['active', false, 'status', false, true],
    ['neutral', false, 'status', false, false],
  ] as const)('tone %s busy %s', async (tone, busy, role, spinner, dot) => {
    view = await render(<StatusChip tone={tone} busy={busy}>message</StatusChip>);
    const chip = view.container.firstElementChild!;
    expect(chip.getAttribute('role')).toBe(role);
    expect(chip.querySelector('.tool-status-spinner') !== null).toBe(spinner);
    expect(chip.querySelector('.tool-status-dot') !== null).toBe(dot);
  });
});

describe('ListSearchBox', () => {
  it.each([
    [dictionary.de, 'Diese Liste durchsuchen'],
    [dictionary.it, 'Cerca in questo elenco'],
    [{ ...en }, 'Search this list'],
  ])('finds its placeholder by the texts it is given', async (s, placeholder) => {
    view = await render(<ListSearchBox s={s} value="" onChange={() => undefined} count={0} total={12} />);
    const input = view.container.querySelector('input')!;
    expect([input.placeholder, input.getAttribute('aria-label')]).toEqual([placeholder, placeholder]);
    expect(view.container.querySelector('.tool-list-count')?.textContent).toBe('0 / 12');
    await view.unmount();
    view = undefined;
  });

  it('offers the clear button for blanks too, and clearing gives the focus back', async () => {
    const onChange = vi.fn();
    view = await render(<ListSearchBox s={en} value="  " onChange={onChange} count={3} total={3} />);
    const clear = view.container.querySelector<HTMLButtonElement>('.list-search-clear')!;
    await act(async () => clear.click());
    expect(onChange).toHaveBeenCalledWith('');
    expect(document.activeElement).toBe(view.container.querySelector('input'));
  });
});
