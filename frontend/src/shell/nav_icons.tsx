// The sidebar's 18 px line icons, one per page.
import type { ReactNode } from 'react';
import { LineIcon } from '../components/icons';
import type { PageKey } from './types';

const pulse = <path d="M3 12h4l2.5-6 5 12 2.5-6h4" />;

const drawings: Record<PageKey, ReactNode> = {
  overview: pulse,
  profiles: (
    <>
      <path d="M12 3l9 5-9 5-9-5 9-5z" />
      <path d="M3 12.5l9 5 9-5" />
      <path d="M3 16.5l9 5 9-5" />
    </>
  ),
  ledger: (
    <>
      <path d="M3.5 12a8.5 8.5 0 1 0 2.5-6" />
      <path d="M3 3.5V8h4.5" />
      <path d="M12 7.5V12l3 2" />
    </>
  ),
  scan: (
    <>
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="5" />
      <path d="M12 12l6-6" />
    </>
  ),
  health: pulse,
  hardware: (
    <>
      <path d="M10 14.5V5a2 2 0 1 1 4 0v9.5a4 4 0 1 1-4 0z" />
      <path d="M12 9v7" />
    </>
  ),
  performance: (
    <>
      <path d="M4 17a8 8 0 1 1 16 0" />
      <path d="M12 17l4-5" />
      <path d="M6 12.5l1 .6M12 9v1.2M18 12.5l-1 .6" />
      <circle cx="12" cy="17" r="1.4" fill="currentColor" />
    </>
  ),
  gaming: (
    <>
      <path d="M7 8h10a4 4 0 0 1 4 4.5l-.6 3.5a2.5 2.5 0 0 1-4.3 1.2L14.5 15h-5l-1.6 2.2a2.5 2.5 0 0 1-4.3-1.2L3 12.5A4 4 0 0 1 7 8z" />
      <path d="M8 10.5v3M6.5 12h3M15.5 11.5h.01M17.5 13h.01" />
    </>
  ),
  privacy: (
    <>
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6l7-3z" />
      <circle cx="12" cy="10.5" r="1.6" />
      <path d="M12 12v3" />
    </>
  ),
  ui: (
    <>
      <rect x="3" y="4.5" width="18" height="15" rx="2" />
      <path d="M3 9h18M6 6.8h.01M8.5 6.8h.01" />
    </>
  ),
  startup: (
    <>
      <path d="M12 3c3 2 4.5 5 4.5 9l-2 3h-5l-2-3c0-4 1.5-7 4.5-9z" />
      <circle cx="12" cy="9.5" r="1.5" />
      <path d="M9.5 15L7 18l2.5.5M14.5 15l2.5 3-2.5.5M12 17.5V21" />
    </>
  ),
  manutenzione: (
    <path d="M14.5 6.5a4 4 0 0 0 5 5l-8.5 8.5a2.1 2.1 0 0 1-3-3L16.5 8.5a4 4 0 0 1-2-2z" />
  ),
};

export function NavIcon({ page }: { page: PageKey }) {
  return (
    <LineIcon size={18} strokeWidth={1.8}>
      {drawings[page]}
    </LineIcon>
  );
}
