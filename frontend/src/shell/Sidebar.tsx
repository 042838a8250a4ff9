// The navigation sidebar: the four page groups, and at its foot the place of the tip widget.
import type { ReactNode } from 'react';
import type { UiTexts } from '../i18n';
import { NAV_GROUPS, pageLabel } from './navigation';
import { NavIcon } from './nav_icons';
import type { PageKey } from './types';

export interface SidebarProps {
  s: UiTexts;
  active: PageKey;
  onNavigate: (page: PageKey) => void;
  /** The tip widget, pinned below the navigation. */
  foot?: ReactNode;
}

export function Sidebar({ s, active, onNavigate, foot }: SidebarProps) {
  return (
    <aside className="sidebar">
      <nav className="sidebar-nav">
        {NAV_GROUPS.map((group) => (
          <div key={group.label} className="nav-group" data-primary={group.primary}>
            <div className="nav-group-label">{s.tabs[group.label]}</div>
            {group.pages.map((page) => (
              <button
                key={page}
                type="button"
                className="nav-entry"
                data-page={page}
                aria-current={page === active ? 'page' : undefined}
                onClick={() => onNavigate(page)}
              >
                <NavIcon page={page} />
                <span>{pageLabel(s, page)}</span>
              </button>
            ))}
          </div>
        ))}
      </nav>
      <div className="sidebar-foot">{foot}</div>
    </aside>
  );
}
