// Line icons of the privacy page's panels.
import { LineIcon, type IconProps } from '../../components/icons';

export function ShieldCheckIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6l7-3z" />
      <path d="M9 12l2 2 4-4" />
    </LineIcon>
  );
}
