// The health panel's line icons: one per category (shown in the change list) and the rising
// arrow of the change list's header. Drawn at stroke width 1.7 in the current colour.
import type { ReactNode } from 'react';
import { LineIcon, type IconProps } from '../../components/icons';

const stroke = (children: ReactNode) =>
  function CategoryIcon(props: IconProps) {
    return (
      <LineIcon strokeWidth={1.7} {...props}>
        {children}
      </LineIcon>
    );
  };

export const CATEGORY_ICONS: Readonly<Record<string, (props: IconProps) => ReactNode>> = {
  performance: stroke(<path d="M13 2L4 14h7l-1 8 9-12h-7l1-8z" />),
  gaming: stroke(
    <>
      <path d="M7 8h10a4 4 0 0 1 4 4v2a3 3 0 0 1-5.4 1.8L14.5 14h-5l-1.1 1.8A3 3 0 0 1 3 14v-2a4 4 0 0 1 4-4z" />
      <path d="M7.5 10.5v3M6 12h3M15.5 11.5h.01M17.5 12.5h.01" />
    </>,
  ),
  responsiveness: stroke(<path d="M3 12h4l2.5-6 5 12 2.5-6h4" />),
  memory: stroke(
    <>
      <rect x="3" y="7" width="18" height="9" rx="1.5" />
      <path d="M7 10v3M11 10v3M15 10v3M6 16v3M10 16v3M14 16v3M18 16v3" />
    </>,
  ),
  storage: stroke(
    <>
      <ellipse cx="12" cy="5.5" rx="7.5" ry="2.5" />
      <path d="M4.5 5.5v13c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5v-13" />
      <path d="M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5" />
    </>,
  ),
  startup: stroke(
    <>
      <path d="M12 3c3 2 4.5 5.5 4.5 9.5L14 16h-4l-2.5-3.5C7.5 8.5 9 5 12 3z" />
      <circle cx="12" cy="9.5" r="1.5" />
      <path d="M7.5 12.5L5 15.5l3 .5M16.5 12.5l2.5 3-3 .5M10.5 19l1.5 2 1.5-2" />
    </>,
  ),
  maintenance: stroke(
    <path d="M14.5 6.5a4 4 0 0 0 5 5L12 19a2.1 2.1 0 0 1-3-3l7.5-7.5a4 4 0 0 0-2-2zM14.5 6.5L17 4" />,
  ),
  privacy: stroke(
    <>
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6l7-3z" />
      <circle cx="12" cy="10.5" r="1.6" />
      <path d="M12 12.1V15" />
    </>,
  ),
  security: stroke(
    <>
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V8a4 4 0 0 1 8 0v3" />
    </>,
  ),
};

export function RisingArrowIcon(props: IconProps) {
  return (
    <LineIcon strokeWidth={1.7} {...props}>
      <path d="M3 17l6-6 4 4 8-8" />
      <path d="M15 7h6v6" />
    </LineIcon>
  );
}
