// Small label pills: administrator rights needed, and features announced but not yet there.
import { ShieldIcon } from './icons';

/** Callers pass `badges.admin`. */
export function AdminBadge({ label }: { label: string }) {
  return (
    <span className="admin-badge">
      <ShieldIcon size={12} />
      {label}
    </span>
  );
}

/** Callers pass `badges.soon`, already in capitals in every language. */
export function SoonBadge({ label }: { label: string }) {
  return <span className="soon-badge">{label}</span>;
}
