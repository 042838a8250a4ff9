// The audit log: what each change the program made left behind.
import { call } from './commands';

/** One line of the audit log as `list_audit_log` sends it (newest first, at most 100). */
export interface AuditEntry {
  ts: number;
  action: string;
  target: string;
  elevated: boolean;
  success: boolean;
  detail?: string;
}

export const listAuditLog = () => call('list_audit_log');
export const clearAuditLog = () => call('clear_audit_log');
