// The maintenance page: its category's tweak cards, then the drive tools and the DNS flush.
// The cleanup target cards take their place between those two.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import { MAINTENANCE, type PageProps } from '../../shell/types';
import { DnsFlushCard } from './DnsFlushCard';
import { DriveTools } from './DriveTools';

export function MaintenancePage(props: PageProps) {
  const { s, pushToast } = props;
  return (
    <div className="page-sections" data-page-body={MAINTENANCE}>
      <CategoryTweaks {...props} category={MAINTENANCE} />
      <DriveTools s={s} onToast={pushToast} />
      <DnsFlushCard s={s} onToast={pushToast} />
    </div>
  );
}
