// The glyph in the outcome's round badge.
import { CrossIcon, LineIcon } from '../../components/icons';
import type { RepairStatus } from './repair_job_store';
import { CheckIcon } from './repair_icons';

export function RepairStatusIcon({ status }: { status: RepairStatus }) {
  switch (status) {
    case 'healthy':
    case 'repaired':
      return <CheckIcon size={18} />;
    case 'repairable':
      return (
        <LineIcon size={18}>
          <path d="M12 5v9M12 18.5v.5" />
        </LineIcon>
      );
    case 'unrepairable':
      return <CrossIcon size={18} />;
    default:
      return (
        <LineIcon size={18}>
          <path d="M12 5.5v.5M12 10v8.5" />
        </LineIcon>
      );
  }
}
