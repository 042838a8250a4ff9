// The 3D V-Cache panel: the processor's dies and, where one die carries more level-3 cache than
// the others, the busiest processes with a button that pins one to that die or gives it every
// core back. The report is read once per showing; only the process list is read again.
import { useState } from 'react';
import {
  x3dAlign,
  x3dProcesses,
  x3dReport,
  x3dReset,
  type X3dProcess,
  type X3dReport,
} from '../../api/x3d';
import { TweakKindIcon } from '../../features/tweaks/TweakIcon';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import type { PushToast } from '../../shell/types';
import { DieCard } from './DieCard';
import { isAligned, statusNote, usageLine, vcacheDie } from './x3d_panel';

export interface X3dPanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

export function X3dPanel({ s, pushToast }: X3dPanelProps) {
  const texts = s.x3d;
  const mounted = useMounted();
  const [report, setReport] = useState<X3dReport | null>(null);
  const [processes, setProcesses] = useState<X3dProcess[]>([]);
  const [loading, setLoading] = useState(false);
  const [inFlight, setInFlight] = useState<number | null>(null);

  const refresh = () => {
    setLoading(true);
    x3dProcesses()
      .then(
        (reply) => {
          if (mounted.current) setProcesses(reply);
        },
        (error: unknown) => {
          if (mounted.current) pushToast('error', errorMessage(error));
        },
      )
      .finally(() => {
        if (mounted.current) setLoading(false);
      });
  };

  useReplyOnMount(
    x3dReport,
    (reply) => {
      setReport(reply);
      if (reply.status === 'ready') refresh();
    },
    (error) => pushToast('error', errorMessage(error)),
  );

  if (report === null) return null;
  const die = vcacheDie(report);
  const note = statusNote(s, report);

  const act = (process: X3dProcess) => {
    if (die === null) return;
    const aligned = isAligned(process, die);
    setInFlight(process.pid);
    const request = aligned ? x3dReset(process.pid) : x3dAlign(process.pid, die.mask);
    request
      .then(
        () => {
          if (!mounted.current) return;
          const toast = aligned ? texts.resetToast : texts.alignedToast;
          pushToast('success', fillPlaceholders(toast, { name: process.name }));
          refresh();
        },
        (error: unknown) => {
          if (mounted.current) pushToast('error', errorMessage(error));
        },
      )
      .finally(() => {
        if (mounted.current) setInFlight(null);
      });
  };

  return (
    <section className="tool-panel animate-card grid gap-3.5" data-panel="x3d" data-status={report.status}>
      <div className="flex items-start gap-3">
        <div className="grid h-10 w-10 flex-none place-items-center rounded-[10px] bg-surface-2 text-accent">
          <TweakKindIcon kind="chip" size={20} />
        </div>
        <div className="min-w-0">
          <h2 className="panel-title">{texts.title}</h2>
          <p className="mt-[5px] text-[12px] text-ink-3">{texts.subtitle}</p>
        </div>
      </div>
      <p className="border-t border-line pt-3 text-[13px] text-ink-2" data-x3d-cpu>
        <span className="text-ink-3">{texts.cpuLabel}</span> {report.cpu}
      </p>
      {report.ccds.length > 0 && (
        <div className="flex flex-wrap gap-2.5">
          {report.ccds.map((ccd) => (
            <DieCard
              key={ccd.index}
              s={s}
              index={ccd.index}
              l3Bytes={ccd.l3_bytes}
              threads={ccd.logical_count}
              isVCache={report.vcache_ccd === ccd.index}
            />
          ))}
        </div>
      )}
      {note !== null && (
        <p className="rounded-[10px] border border-dashed border-line px-3 py-2.5 text-[12px] text-ink-2" data-x3d-note>
          {note}
        </p>
      )}
      {report.status === 'ready' && die !== null && (
        <div className="grid gap-3">
          <div>
            <p className="text-[14px] font-semibold text-ink">
              {fillPlaceholders(texts.readyHeadline, { cores: die.logical_count })}
            </p>
            <p className="text-[12px] text-ink-3">{texts.readyBody}</p>
          </div>
          <div className="flex items-end justify-between gap-3">
            <div>
              <p className="text-[13px] font-semibold text-ink">{texts.processesTitle}</p>
              <p className="text-[11px] text-ink-3">{texts.processesHint}</p>
            </div>
            <button type="button" className="tool-secondary-action" disabled={loading} onClick={refresh}>
              {loading ? texts.refreshing : texts.refresh}
            </button>
          </div>
          <ul className="grid gap-1.5" aria-busy={loading}>
            {processes.map((process) => {
              const aligned = isAligned(process, die);
              return (
                <li
                  key={process.pid}
                  className="flex items-center gap-3 rounded-[10px] bg-surface-1 px-3 py-2"
                  data-x3d-process={process.pid}
                >
                  <div className="min-w-0 flex-1">
                    <p className="flex items-baseline gap-2 text-[13px] text-ink">
                      <span className="truncate">{process.name}</span>
                      {aligned && (
                        <span className="flex-none text-[10px] font-semibold uppercase tracking-[0.08em] text-accent" data-aligned>
                          {texts.alignedBadge}
                        </span>
                      )}
                    </p>
                    <p className="text-[11px] tabular-nums text-ink-3" data-x3d-usage>
                      {usageLine(process)}
                    </p>
                  </div>
                  <button
                    type="button"
                    className={aligned ? 'tool-secondary-action' : 'tool-primary-action'}
                    disabled={inFlight === process.pid}
                    onClick={() => act(process)}
                  >
                    {aligned ? texts.reset : texts.align}
                  </button>
                </li>
              );
            })}
            {processes.length === 0 && !loading && (
              <li className="rounded-[10px] border border-dashed border-line px-3 py-2.5 text-[12px] text-ink-3">
                {texts.noProcesses}
              </li>
            )}
          </ul>
          <p className="text-[11px] text-ink-3">{texts.persistenceNote}</p>
        </div>
      )}
    </section>
  );
}
