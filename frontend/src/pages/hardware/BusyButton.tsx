// A button that reads otherwise, shows a spinner and refuses presses while its work runs.
export interface BusyButtonProps {
  busy: boolean;
  label: string;
  busyLabel: string;
  onClick: () => void;
  disabled?: boolean;
  primary?: boolean;
}

export function BusyButton({ busy, label, busyLabel, onClick, disabled = false, primary = true }: BusyButtonProps) {
  return (
    <button
      type="button"
      className={primary ? 'tool-primary-action' : 'tool-secondary-action'}
      disabled={busy || disabled}
      onClick={onClick}
    >
      {busy && <span className="tool-status-spinner" aria-hidden="true" />}
      {busy ? busyLabel : label}
    </button>
  );
}
