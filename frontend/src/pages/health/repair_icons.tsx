// Line icons of the repair panel; the pulse line also heads the drive health card.
import { LineIcon, type IconProps } from '../../components/icons';

export function PulseIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 12h4l2.5-6 5 12 2.5-6h4" />
    </LineIcon>
  );
}

export function CheckIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M5 12.5l4.5 4.5L19 7" />
    </LineIcon>
  );
}

export function ClockIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 7.5V12l3 2" />
    </LineIcon>
  );
}
