// The crash reports the program recorded, to copy as one text or to clear. Hidden while there
// are none.
import { useState } from 'react';
import { clearCrashReports, listCrashReports } from '../../api/crash_reports';
import { PanelHeader } from '../../components';
import type { UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import { crashLocalTime, crashReportsText, type CrashReport } from './crash_reports';

export interface CrashReportsCardProps {
  s: UiTexts;
  pushToast: PushToast;
}

export function CrashReportsCard({ s, pushToast }: CrashReportsCardProps) {
  const [reports, setReports] = useState<CrashReport[]>([]);

  useReplyOnMount(listCrashReports, setReports);

  if (reports.length === 0) return null;

  async function copy() {
    try {
      await navigator.clipboard.writeText(crashReportsText(reports));
      pushToast('success', s.crashes.copied);
    } catch (error) {
      pushToast('error', errorMessage(error));
    }
  }

  async function clear() {
    try {
      await clearCrashReports();
      setReports([]);
      pushToast('success', s.crashes.cleared);
    } catch (error) {
      pushToast('error', errorMessage(error));
    }
  }

  const actions = (
    <>
      <button type="button" className="tool-secondary-action" onClick={() => void copy()}>
        {s.crashes.copy}
      </button>
      <button type="button" className="tool-secondary-action" onClick={() => void clear()}>
        {s.crashes.clear}
      </button>
    </>
  );

  return (
    <section className="tool-panel ledger-amber-panel" data-card="crash-reports">
      <PanelHeader title={s.crashes.title} description={s.crashes.subtitle} actions={actions} />
      <ul className="m-0 flex list-none flex-col gap-2 p-0">
        {reports.map((report, index) => (
          <CrashReportRow key={`${report.ts}-${index}`} s={s} report={report} />
        ))}
      </ul>
    </section>
  );
}

function CrashReportRow({ s, report }: { s: UiTexts; report: CrashReport }) {
  return (
    <li className="rounded-[10px] border border-line bg-surface-2 px-3 py-2.5" data-crash-report="">
      <div className="flex flex-wrap items-center gap-2 text-[11px] text-ink-3">
        <span>{crashLocalTime(report.ts)}</span>
        <span>·</span>
        <span>v{report.version}</span>
        <span>·</span>
        <span className="rounded border border-warn/40 px-1.5 py-px text-warn" data-crash-process="">
          {report.process === 'elevated' ? s.crashes.processElevated : s.crashes.processApp}
        </span>
      </div>
      <p className="mt-1.5 mb-0 font-mono text-[12px] text-ink [overflow-wrap:anywhere]" data-crash-message="">
        {report.message}
      </p>
      <p className="mt-1 mb-0 font-mono text-[10.5px] text-ink-3 [overflow-wrap:anywhere]">{report.location}</p>
    </li>
  );
}
