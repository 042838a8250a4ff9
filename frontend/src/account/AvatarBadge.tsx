// The profile badge: the photo, or a person outline, inside a turning rim whose colours follow
// from the e-mail address.
import type { CSSProperties } from 'react';
import { badgeHue } from './profile_photo';

export interface AvatarBadgeProps {
  email: string;
  photo?: string | null;
  size?: 'sm' | 'md';
}

export function PersonIcon({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true" focusable="false">
      <circle cx="12" cy="8" r="4" />
      <path d="M4 21c0-4.4 3.6-8 8-8s8 3.6 8 8" />
    </svg>
  );
}

export function AvatarBadge({ email, photo = null, size = 'md' }: AvatarBadgeProps) {
  const hue = badgeHue(email);
  const style = { '--badge-hue': hue, '--badge-hue-2': (hue + 60) % 360 } as CSSProperties;
  return (
    <span className="avatar-badge" data-size={size} data-hue={hue} style={style}>
      <span className="avatar-badge-halo" aria-hidden="true" />
      <span className="avatar-badge-rim" aria-hidden="true" />
      <span className="avatar-badge-disc">
        {photo ? (
          <img className="avatar-badge-photo" src={photo} alt="" draggable={false} />
        ) : (
          <PersonIcon size={size === 'sm' ? 16 : 20} />
        )}
      </span>
      <span className="avatar-badge-dot" aria-hidden="true" />
    </span>
  );
}
