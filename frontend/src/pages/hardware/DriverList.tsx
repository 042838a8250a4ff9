// The audited drivers with their search field and the "Show more" link.
import { useState } from 'react';
import { ListSearchBox } from '../../components';
import { fillPlaceholders, languageOf, type UiTexts } from '../../i18n';
import type { DriverAuditEntry } from './driver_audit';
import { COLLAPSED_ROWS, driverListView } from './driver_list';
import { DriverRow } from './DriverRow';

export interface DriverListProps {
  s: UiTexts;
  entries: DriverAuditEntry[];
}

export function DriverList({ s, entries }: DriverListProps) {
  const [query, setQuery] = useState('');
  const [showAll, setShowAll] = useState(false);
  if (entries.length === 0) return <p className="tool-empty">{s.hardware.driversNone}</p>;
  const view = driverListView(entries, query, showAll, languageOf(s));
  return (
    <div className="mt-3">
      <ListSearchBox s={s} value={query} onChange={setQuery} count={view.matching} total={entries.length} />
      {view.matching === 0 ? (
        <p className="tool-empty">{fillPlaceholders(s.search.noResults, { query })}</p>
      ) : (
        <ul className="divide-y divide-line">
          {view.rows.map((entry, index) => (
            <DriverRow key={`${index}:${entry.device}`} s={s} entry={entry} />
          ))}
        </ul>
      )}
      {view.toggle && (
        <button
          type="button"
          className="mt-2 text-[11.5px] text-accent underline-offset-2 hover:underline"
          onClick={() => setShowAll((on) => !on)}
        >
          {showAll
            ? s.hardware.driversShowLess
            : fillPlaceholders(s.hardware.driversShowAll, { count: entries.length - COLLAPSED_ROWS })}
        </button>
      )}
    </div>
  );
}
