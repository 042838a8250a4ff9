// The chip beside a tweak's name that opens and closes its planned-change panel.
import { LineIcon } from '../../components/icons';

/** The hive text that means "writes nowhere in particular". */
export const NO_HIVE = '—';

export interface ChangesToggleProps {
  open: boolean;
  label: string;
  hive: string;
  onClick: () => void;
}

export function ChangesToggle({ open, label, hive, onClick }: ChangesToggleProps) {
  return (
    <button
      type="button"
      className="changes-toggle"
      data-open={open}
      title={label}
      aria-label={hive === NO_HIVE ? label : undefined}
      aria-expanded={open}
      onClick={onClick}
    >
      {hive !== NO_HIVE && <span>{hive}</span>}
      <LineIcon size={12} className="changes-toggle-info">
        <circle cx="12" cy="12" r="9" />
        <path d="M12 11v5.5M12 7.5h.01" />
      </LineIcon>
    </button>
  );
}
