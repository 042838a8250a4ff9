// Empties Windows' DNS resolver cache with one button.
import { flushDnsCache } from '../../api/maintenance';
import type { UiTexts } from '../../i18n';
import { useToastedRun } from '../../lib/hooks/use_toasted_run';
import type { PushToast } from '../../shell/types';
import { GlobeIcon } from './disk_icons';
import { ToolCardRow } from './ToolCardRow';

export function DnsFlushCard({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const [running, run] = useToastedRun(onToast);
  // The reply's fields are not shown: a finished flush is reported in the user's language.
  const flush = () =>
    run(async () => {
      await flushDnsCache();
      return s.dnsFlush.resultToast;
    });
  return (
    <ToolCardRow testId="dns-flush" tint="cyan" icon={<GlobeIcon size={18} />} title={s.dnsFlush.title} text={s.dnsFlush.description}>
      <button type="button" className="tool-primary-action" disabled={running} onClick={() => void flush()}>
        {running ? s.dnsFlush.running : s.dnsFlush.button}
      </button>
    </ToolCardRow>
  );
}
