// The label of an audit action, with the change ledger's texts; other actions get `fallback`.
import type { AuditEntry } from '../../api/audit_log';
import { ledgerActionKeys, ledgerActionLabel } from '../../features/audit_log/action_labels';
import type { UiTexts } from '../../i18n';

export function activityLabel(s: UiTexts, action: string, fallback: string): string {
  return Object.hasOwn(ledgerActionKeys, action) ? ledgerActionLabel(s, action) : fallback;
}

export function ActivityLabel({ entry, s, fallback }: { entry: AuditEntry; s: UiTexts; fallback: string }) {
  return <strong className="font-semibold text-ink">{activityLabel(s, entry.action, fallback)}</strong>;
}
