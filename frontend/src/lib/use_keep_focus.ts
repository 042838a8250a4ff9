// Keeps the keyboard focus in a panel whose content changes under it: when the focused control
// leaves the page (a form replaced by what it submitted), the browser drops the focus to the
// body, out of reach of the panel's keys (Escape, Tab). The panel takes it back.
import { useLayoutEffect, useRef, type RefObject } from 'react';

/**
 * Returns the ref for the panel, which needs `tabIndex={-1}`. Only focus lost by a control of
 * the panel is taken back; focus the user moves elsewhere stays where it went.
 */
export function useKeepFocus<T extends HTMLElement>(): RefObject<T | null> {
  const ref = useRef<T>(null);

  useLayoutEffect(() => {
    const panel = ref.current;
    if (panel === null) return;
    // The panel's control that had the focus last, while the focus has not gone elsewhere.
    let last: Element | null = panel.contains(document.activeElement) ? document.activeElement : null;
    const reclaim = () => {
      const active = document.activeElement;
      const gone = last !== null && !last.isConnected;
      if (gone && panel.isConnected && (active === null || active === document.body)) {
        last = panel;
        panel.focus();
      }
    };
    const onFocusIn = (event: FocusEvent) => {
      last = event.target instanceof Element ? event.target : null;
    };
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onFocusOut = (event: FocusEvent) => {
      // A removed control loses the focus to nothing, and is still in the page during this
      // event: the check waits a turn.
      const next = event.relatedTarget;
      if (!(next instanceof Node)) {
        clearTimeout(timer);
        timer = setTimeout(reclaim);
      } else if (!panel.contains(next)) {
        last = null;
      }
    };
    // Some engines send no focusout for a removed control: the removal itself is the sign.
    const observer = new MutationObserver(reclaim);
    panel.addEventListener('focusin', onFocusIn);
    panel.addEventListener('focusout', onFocusOut);
    observer.observe(panel, { childList: true, subtree: true });
    return () => {
      clearTimeout(timer);
      observer.disconnect();
      panel.removeEventListener('focusin', onFocusIn);
      panel.removeEventListener('focusout', onFocusOut);
    };
  }, []);

  return ref;
}
