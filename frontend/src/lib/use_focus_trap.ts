// Keeps the keyboard inside a modal dialog for as long as it is mounted: the focus moves into
// it on open, Tab and Shift+Tab cycle through its controls only, focus that lands behind it
// (a click on the backdrop, a script) is taken back, and on close the focus returns to the
// element that had it before, normally the button that opened the dialog.
import { useLayoutEffect, useRef, type RefObject } from 'react';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'summary',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls of `container` that Tab stops at, in document order. */
export function tabStops(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => !element.closest('[inert], [hidden]'),
  );
}

/**
 * Traps the focus in the element the returned ref is attached to. That element needs
 * `tabIndex={-1}`: it takes the focus on open, so no action of the dialog is chosen before
 * the user chooses one.
 */
export function useFocusTrap<T extends HTMLElement>(): RefObject<T | null> {
  const ref = useRef<T>(null);

  useLayoutEffect(() => {
    const dialog = ref.current;
    if (dialog === null) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialog.focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.defaultPrevented) return;
      const stops = tabStops(dialog);
      const active = document.activeElement;
      const inside = active instanceof Node && dialog.contains(active) && active !== dialog;
      const first = stops[0];
      const last = stops.at(-1);
      let next: HTMLElement | undefined;
      if (first === undefined || last === undefined) next = dialog;
      else if (event.shiftKey && (!inside || active === first)) next = last;
      else if (!event.shiftKey && (!inside || active === last)) next = first;
      if (next === undefined) return;
      event.preventDefault();
      next.focus();
    };
    const onFocusIn = (event: FocusEvent) => {
      if (event.target instanceof Node && !dialog.contains(event.target)) dialog.focus();
    };
    // Capture: the dialog decides before any handler behind it sees the key.
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusin', onFocusIn, true);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      document.removeEventListener('focusin', onFocusIn, true);
      if (opener?.isConnected) opener.focus();
    };
  }, []);

  return ref;
}
