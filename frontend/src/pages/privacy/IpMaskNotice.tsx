// The announcement of IP masking, which is not there yet: its one button only explains why.
import { SoonBadge } from '../../components';
import type { UiTexts } from '../../i18n';
import { ShieldCheckIcon } from './privacy_icons';
import './privacy.css';

export interface IpMaskNoticeProps {
  s: UiTexts;
  onExplain: () => void;
}

export function IpMaskNotice({ s, onExplain }: IpMaskNoticeProps) {
  return (
    <div className="tool-panel ip-mask" data-testid="ip-mask">
      <span className="ip-mask-icon">
        <ShieldCheckIcon size={20} />
      </span>
      <div className="ip-mask-copy">
        <h2 className="type-card">
          {s.ipMask.title}
          <SoonBadge label={s.badges.soon} />
        </h2>
        <p>{s.ipMask.description}</p>
      </div>
      <button type="button" className="ip-mask-button" onClick={onExplain}>
        {s.ipMask.button}
      </button>
    </div>
  );
}
