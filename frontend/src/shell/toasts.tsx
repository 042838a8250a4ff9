// The notices at the bottom right: each stays 4000 ms on its own timer, newest at the
// bottom, no limit on their number. Error texts are also handed to the web view's own
// error reporting, which only shows them in its console.
import { useCallback, useEffect, useRef, useState } from 'react';
import { LineIcon } from '../components/icons';
import type { PushToast, Toast } from './types';

export const TOAST_MS = 4000;

function reportToConsole(message: string): void {
  const report = (globalThis as { reportError?: (error: unknown) => void }).reportError;
  if (typeof report === 'function') report(new Error(message));
}

export function useToasts(): [Toast[], PushToast] {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const lastId = useRef(0);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const pushToast = useCallback<PushToast>((kind, message) => {
    if (kind === 'error') reportToConsole(message);
    lastId.current += 1;
    const id = lastId.current;
    setToasts((list) => [...list, { id, kind, message }]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((list) => list.filter((toast) => toast.id !== id));
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);

  return [toasts, pushToast];
}

function CheckIcon() {
  return (
    <LineIcon strokeWidth={2.2}>
      <path d="M5 12.5l4.5 4.5L19 7.5" />
    </LineIcon>
  );
}

function WarningIcon() {
  return (
    <LineIcon>
      <path d="M12 4l9 16H3l9-16z" />
      <path d="M12 10v4M12 17.5v.01" />
    </LineIcon>
  );
}

/** The notice column; clicks pass through it. Messages are plain text, never markup. */
export function ToastStack({ toasts }: { toasts: readonly Toast[] }) {
  return (
    <div className="toast-stack" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className="toast animate-toast" data-kind={toast.kind}>
          <span className="toast-icon">{toast.kind === 'success' ? <CheckIcon /> : <WarningIcon />}</span>
          <span className="toast-message">{toast.message}</span>
        </div>
      ))}
    </div>
  );
}
