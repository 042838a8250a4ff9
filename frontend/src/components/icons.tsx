// Line icons of the building blocks, drawn in the current colour and hidden from assistive
// technology (their buttons carry the accessible names).
import type { SVGProps } from 'react';

export type IconProps = SVGProps<SVGSVGElement> & { size?: number };

/** A 24-unit line drawing scaled to `size` pixels. */
export function LineIcon({ size = 16, children, ...rest }: IconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      {children}
    </svg>
  );
}

export function ShieldIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M12 3l7 3v5c0 4.5-3 8.3-7 10-4-1.7-7-5.5-7-10V6l7-3z" />
    </LineIcon>
  );
}

export function MagnifierIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <circle cx="11" cy="11" r="6.5" />
      <path d="M16 16l4.5 4.5" />
    </LineIcon>
  );
}

export function CrossIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M6 6l12 12M18 6L6 18" />
    </LineIcon>
  );
}

/** The pulse line: the repair panel and the drive health card. */
export function PulseIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M3 12h4l2.5-6 5 12 2.5-6h4" />
    </LineIcon>
  );
}

/** The lightning bolt's drawing, shared by the tweak icons. */
export const BOLT_DRAWING = <path d="M13 2.5L4.5 13.5H11l-1 8 8.5-11H12l1-8z" />;

/** The lightning bolt: the processor boost panel. */
export function BoltIcon(props: IconProps) {
  return <LineIcon {...props}>{BOLT_DRAWING}</LineIcon>;
}

/** The waste bin: a cleanup target among other kinds of items. */
export function WasteBinIcon(props: IconProps) {
  return (
    <LineIcon {...props}>
      <path d="M4 6.5h16M9.5 6.5V4h5v2.5M6 6.5l1 13.5h10l1-13.5M10 10.5v6M14 10.5v6" />
    </LineIcon>
  );
}
