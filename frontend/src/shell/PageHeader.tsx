// The page header: title and applied-tweak counter on the left, the tweak search and the
// account menu's place on the right.
import type { ReactNode } from 'react';
import { LineIcon } from '../components/icons';
import { fillPlaceholders, type UiTexts } from '../i18n';
import { SearchField } from './SearchField';

export interface PageHeaderProps {
  s: UiTexts;
  title: string;
  showCounter: boolean;
  appliedCount: number;
  totalCount: number;
  restoring: boolean;
  onRestoreAll: () => void;
  query: string;
  onQuery: (query: string) => void;
  /** The account and preferences menu. */
  account?: ReactNode;
}

function ReturnArrowIcon() {
  return (
    <LineIcon size={13}>
      <path d="M9 14L4 9l5-5" />
      <path d="M4 9h10a6 6 0 0 1 0 12h-3" />
    </LineIcon>
  );
}

export function PageHeader(props: PageHeaderProps) {
  const { s, appliedCount, totalCount } = props;
  return (
    <div className="page-header">
      <div className="page-header-title">
        <h1 className="page-title">{props.title}</h1>
        {props.showCounter && (
          <div className="page-counter">
            <span className="page-counter-text type-data">
              {fillPlaceholders(s.appliedCount, { applied: appliedCount, total: totalCount })}
            </span>
            {appliedCount > 0 && (
              <button type="button" className="restore-all" disabled={props.restoring}
                onClick={props.onRestoreAll}>
                <ReturnArrowIcon />
                {props.restoring ? s.restore.running : s.restore.button}
              </button>
            )}
          </div>
        )}
      </div>
      <div className="page-header-tools">
        <SearchField s={s} query={props.query} onQuery={props.onQuery} />
        {props.account}
      </div>
    </div>
  );
}

