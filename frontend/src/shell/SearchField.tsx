// The header's tweak search. Typing sets the shell's query; Escape or the clear button
// empties it. The clear button shows only while the trimmed query is not empty.
import { MagnifierIcon } from '../components/icons';
import type { UiTexts } from '../i18n';

export interface SearchFieldProps {
  s: UiTexts;
  query: string;
  onQuery: (query: string) => void;
}

export function SearchField({ s, query, onQuery }: SearchFieldProps) {
  return (
    <label className="header-search">
      <MagnifierIcon size={16} />
      <input
        type="text"
        value={query}
        placeholder={s.search.placeholder}
        aria-label={s.search.placeholder}
        onChange={(event) => onQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Escape') onQuery('');
        }}
      />
      {query.trim() !== '' && (
        <button type="button" className="header-search-clear" aria-label={s.search.clear}
          onClick={() => onQuery('')}>
          ✕
        </button>
      )}
    </label>
  );
}
