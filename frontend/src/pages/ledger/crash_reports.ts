// The crash log's reports and the plain text the user copies to send them on.
import type { CrashReport } from '../../api/crash_reports';
import { NO_DATE } from './ledger_entries';

export type { CrashReport };

function crashDate(ts: number): Date | null {
  const date = new Date(ts * 1000);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The crash time in the web view's own locale, not the interface language. */
export function crashLocalTime(ts: number): string {
  return crashDate(ts)?.toLocaleString() ?? NO_DATE;
}

/** "[2026-01-05T15:04:05.000Z] v1.14.3 (app)", the message, "at <location> on thread <thread>". */
export function crashReportText(report: CrashReport): string {
  const when = crashDate(report.ts)?.toISOString() ?? NO_DATE;
  return [
    `[${when}] v${report.version} (${report.process})`,
    report.message,
    `at ${report.location} on thread ${report.thread}`,
  ].join('\n');
}

/** All reports in list order, one empty line between two, no line feed at the end. */
export function crashReportsText(reports: readonly CrashReport[]): string {
  return reports.map(crashReportText).join('\n\n');
}
