// The restore-all confirmation. Only its two buttons close it: neither Escape nor a click
// on the backdrop does.
import { fillPlaceholders, type UiTexts } from '../i18n';

export interface RestoreDialogProps {
  s: UiTexts;
  count: number;
  onConfirm: () => void;
  onCancel: () => void;
}

export function RestoreDialog({ s, count, onConfirm, onCancel }: RestoreDialogProps) {
  return (
    <div className="modal-backdrop">
      <div className="modal-card animate-card" role="dialog" aria-modal="true" aria-labelledby="restore-title">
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
