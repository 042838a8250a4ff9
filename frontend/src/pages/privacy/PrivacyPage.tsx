// The `privacy` page: the zero-trace panel, the password breach check, its category's tweak
// cards, and the IP-mask notice closing the card list.
import { CategoryTweaks } from '../../features/tweaks/CategoryTweaks';
import type { PageProps } from '../../shell/types';
import { IpMaskNotice } from './IpMaskNotice';
import { PasswordCheckPanel } from './PasswordCheckPanel';
import { ZeroTracePanel } from './ZeroTracePanel';

export function PrivacyPage(props: PageProps) {
  const { s, pushToast, onExplain } = props;
  return (
    <div className="page-sections" data-page-body="privacy">
      <ZeroTracePanel s={s} pushToast={pushToast} />
      <PasswordCheckPanel s={s} />
      <CategoryTweaks {...props} category="privacy">
        <IpMaskNotice s={s} onExplain={onExplain} />
      </CategoryTweaks>
    </div>
  );
}
