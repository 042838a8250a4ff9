// The restore-all confirmation. Only its two buttons close it: neither Escape nor a click
// on the backdrop does, and the keyboard cannot reach what lies behind it.
import { fillPlaceholders, type UiTexts } from '../i18n';
import { useFocusTrap } from '../lib/use_focus_trap';

export interface RestoreDialogProps {
  s: UiTexts;
  count: number;
  onConfirm: () => void;
  onCancel: () => void;
}

export function RestoreDialog({ s, count, onConfirm, onCancel }: RestoreDialogProps) {
  const trap = useFocusTrap<HTMLDivElement>();
  return (
    <div className="modal-backdrop">
      <div
        ref={trap}
        className="modal-card animate-card"
        role="dialog"
        aria-modal="true"
        aria-labelledby="restore-title"
        tabIndex={-1}
      >
        <h2 id="restore-title" className="type-section">{s.restore.title}</h2>
        <p className="modal-body">{fillPlaceholders(s.restore.body, { count })}</p>
        <button type="button" className="modal-confirm" onClick={onConfirm}>
          {s.restore.confirm}
        </button>
        <button type="button" className="modal-cancel" onClick={onCancel}>
          {s.restore.cancel}
        </button>
      </div>
    </div>
  );
}
