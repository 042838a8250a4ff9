// The confirmation before a cleanup target runs: it previews the target's folder and lets the
// user leave entries out. Only its buttons close it; a click on the backdrop does nothing.
import { useState } from 'react';
import { previewCleanup, type CleanupPreview } from '../api/cleanup';
import { fillPlaceholders, formatBytes, type UiTexts } from '../i18n';
import { useReplyOnMount } from '../lib/hooks/use_reply_on_mount';
import { useFocusTrap } from '../lib/use_focus_trap';
import '../pages/maintenance/cleanup.css';
import type { CleanupTarget } from './types';

export interface CleanupConfirmDialogProps {
  s: UiTexts;
  info: CleanupTarget;
  displayName: string;
  onCancel: () => void;
  onConfirmAll: () => void;
  onConfirmSelected: (names: string[]) => void;
}

export function CleanupConfirmDialog({ s, info, displayName, onCancel, onConfirmAll, onConfirmSelected }: CleanupConfirmDialogProps) {
  const texts = s.cleanupConfirm;
  const trap = useFocusTrap<HTMLDivElement>();
  const [preview, setPreview] = useState<CleanupPreview | null>(null);
  const [failed, setFailed] = useState(false);
  const [excluded, setExcluded] = useState<ReadonlySet<string>>(new Set());
  useReplyOnMount(() => previewCleanup(info.id), setPreview, () => setFailed(true));

  const loading = preview === null && !failed;
  const listShown = preview !== null && preview.accessible && preview.items.length > 0;
  const folderEmpty = preview !== null && preview.accessible && preview.item_count === 0;
  const checked = preview?.items.filter((item) => !excluded.has(item.name)) ?? [];
  const selecting = listShown && excluded.size > 0;
  const selectedBytes = selecting ? checked.reduce((sum, item) => sum + item.bytes, 0) : (preview?.total_bytes ?? 0);

  const toggle = (name: string) =>
    setExcluded((current) => {
      const next = new Set(current);
      if (!next.delete(name)) next.add(name);
      return next;
    });
  const confirm = () => {
    if (selecting) onConfirmSelected(checked.map((item) => item.name));
    else onConfirmAll();
  };

  return (
    <div className="modal-backdrop">
      <div
        ref={trap}
        className="modal-card cleanup-dialog animate-card"
        role="dialog"
        aria-modal="true"
        aria-labelledby="cleanup-confirm-title"
        tabIndex={-1}
      >
        <h2 id="cleanup-confirm-title" className="type-section">{texts.title}</h2>
        <p className="modal-body">{fillPlaceholders(texts.body, { name: displayName })}</p>
        {loading && <p className="cleanup-note">{texts.previewLoading}</p>}
        {folderEmpty && <p className="cleanup-note">{texts.previewEmpty}</p>}
        {preview !== null && !preview.accessible && (
          <p className="cleanup-note" data-tone="amber">
            {texts.previewNotAccessible}
          </p>
        )}
        {listShown && (
          <>
            <ul className="cleanup-list">
              {preview.items.map((item) => (
                <li key={item.name}>
                  <label className="cleanup-row">
                    <input type="checkbox" checked={!excluded.has(item.name)} onChange={() => toggle(item.name)} />
                    <span className="cleanup-row-name">
                      {item.name}
                      {item.is_dir && <span className="cleanup-row-slash">\</span>}
                    </span>
                    <span className="cleanup-row-size">{formatBytes(item.bytes)}</span>
                  </label>
                </li>
              ))}
            </ul>
            {preview.truncated && <p className="cleanup-note">{texts.previewTruncated}</p>}
            <p className="cleanup-summary">
              {fillPlaceholders(texts.selectedSummary, { count: checked.length, size: formatBytes(selectedBytes) })}
            </p>
          </>
        )}
        <button
          type="button"
          className="modal-confirm cleanup-confirm"
          disabled={folderEmpty || (listShown && checked.length === 0)}
          onClick={confirm}
        >
          {selecting ? texts.confirmSelected : texts.confirm}
        </button>
        <button type="button" className="modal-cancel" onClick={onCancel}>
          {texts.cancel}
        </button>
      </div>
    </div>
  );
}
