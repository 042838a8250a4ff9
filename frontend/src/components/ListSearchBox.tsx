// The filter field above a long list. It filters nothing itself: the caller keeps the
// query, filters its rows and reports how many it shows.
import { useRef } from 'react';
import { languageOf, type LangCode, type UiTexts } from '../i18n';
import { CrossIcon, MagnifierIcon } from './icons';

/** This box's own placeholder per language; not part of the text dictionary. */
export const LIST_SEARCH_PLACEHOLDERS: Readonly<Record<LangCode, string>> = {
  it: 'Cerca in questo elenco',
  en: 'Search this list',
  fr: 'Rechercher dans cette liste',
  es: 'Buscar en esta lista',
  de: 'Diese Liste durchsuchen',
  pt: 'Pesquisar nesta lista',
};

export interface ListSearchBoxProps {
  s: UiTexts;
  value: string;
  onChange: (value: string) => void;
  count: number;
  total: number;
}

export function ListSearchBox({ s, value, onChange, count, total }: ListSearchBoxProps) {
  const input = useRef<HTMLInputElement>(null);
  const placeholder = LIST_SEARCH_PLACEHOLDERS[languageOf(s) ?? 'en'];
  return (
    <div className="list-search">
      <label className="tool-search-field list-search-field">
        <MagnifierIcon size={16} />
        <input
          ref={input}
          type="search"
          spellCheck={false}
          value={value}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(event) => onChange(event.target.value)}
        />
        {value !== '' && (
          <button
            type="button"
            className="list-search-clear"
            aria-label={s.search.clear}
            title={s.search.clear}
            onClick={() => {
              onChange('');
              input.current?.focus();
            }}
          >
            <CrossIcon size={14} />
          </button>
        )}
      </label>
      <span className="tool-list-count" aria-live="polite">
        {count} / {total}
      </span>
    </div>
  );
}
