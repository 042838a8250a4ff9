// Line icons of the maintenance page's tool cards.
import { LineIcon, type IconProps } from '../../components/icons';

export function DriveIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <rect x="3" y="13" width="18" height="7" rx="2" />
      <path d="M5.5 13l2-8h9l2 8M16.5 16.5h.01" />
    </LineIcon>
  );
}

export function GlobeIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.5 2.6 3.8 5.6 3.8 9s-1.3 6.4-3.8 9c-2.5-2.6-3.8-5.6-3.8-9S9.5 5.6 12 3z" />
    </LineIcon>
  );
}
