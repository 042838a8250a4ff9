// The frame both lists of the startup page share: the header panel with its counter and
// refresh button, the loading and error lines, the search box, the no-hit and empty
// messages, then the caller's rows.
import type { ReactNode } from 'react';
import { ListSearchBox, PanelHeader, StatusChip } from '../../components';
import { LineIcon } from '../../components/icons';
import { fillPlaceholders, type UiTexts } from '../../i18n';

export interface SwitchListTexts {
  title: string;
  description: string;
  /** With the placeholders {enabled} and {total}. */
  activeCount: string;
  refresh: string;
  refreshing: string;
  empty: string;
}

export interface SwitchListPanelProps {
  s: UiTexts;
  texts: SwitchListTexts;
  /** The small print under the header. */
  notes: ReactNode;
  loaded: boolean;
  refreshing: boolean;
  error: string | null;
  onRefresh: () => void;
  /** Rows that may be listed, before the search. */
  total: number;
  enabledCount: number;
  shownCount: number;
  query: string;
  onQuery: (query: string) => void;
  children: ReactNode;
}

function RefreshButton({ label, running, onClick }: { label: string; running: boolean; onClick: () => void }) {
  return (
    <button type="button" className="switch-list-refresh" data-running={running} disabled={running} onClick={onClick}>
      <LineIcon size={12} strokeWidth={2.4}>
        <path d="M19 12a7 7 0 1 1-2.05-4.95" />
      </LineIcon>
      {label}
    </button>
  );
}

export function SwitchListPanel(props: SwitchListPanelProps) {
  const { s, texts, loaded, error, total, shownCount, query } = props;
  const listed = loaded && total > 0;
  return (
    <section className="switch-list" aria-label={texts.title}>
      <div className="tool-panel switch-list-head">
        <PanelHeader
          ruled={false}
          title={texts.title}
          description={texts.description}
          actions={
            <>
              {listed && (
                <span className="switch-list-count">
                  {fillPlaceholders(texts.activeCount, { enabled: props.enabledCount, total })}
                </span>
              )}
              <RefreshButton
                label={props.refreshing ? texts.refreshing : texts.refresh}
                running={props.refreshing}
                onClick={props.onRefresh}
              />
            </>
          }
        />
        <div className="switch-list-notes">{props.notes}</div>
      </div>
      {!loaded && error === null && <StatusChip busy>{texts.refreshing}</StatusChip>}
      {error !== null && <StatusChip tone="error">{error}</StatusChip>}
      {listed && (
        <ListSearchBox s={s} value={query} onChange={props.onQuery} count={shownCount} total={total} />
      )}
      {listed && shownCount === 0 && <StatusChip>{fillPlaceholders(s.search.noResults, { query })}</StatusChip>}
      {loaded && total === 0 && <div className="switch-list-empty">{texts.empty}</div>}
      {props.children}
    </section>
  );
}
