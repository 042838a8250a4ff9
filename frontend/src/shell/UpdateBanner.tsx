// The offer of a newer version at the bottom left of the main window. It checks the release
// feed when the page starts and each time the window comes back from the notification area,
// one check at a time and none while an installation runs; on the user's click it downloads,
// verifies and installs the update, showing the progress, and the program comes back as the
// new version.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { checkForUpdate, downloadAndInstall, restartProgram, type UpdateRecord } from '../api/updater';
import { LineIcon } from '../components/icons';
import { fillPlaceholders, type UiTexts } from '../i18n';
import { errorMessage } from '../lib/errors';
import { useHostEvent } from '../lib/hooks/use_host_event';
import type { PushToast } from './types';

type Phase = 'offer' | 'downloading' | 'installing';

function DownloadGlyph() {
  return (
    <LineIcon size={18} strokeWidth={2}>
      <path d="M12 4v11M7 10.5l5 5 5-5M5 20h14" />
    </LineIcon>
  );
}

export function UpdateBanner({ s, onToast }: { s: UiTexts; onToast: PushToast }) {
  const [update, setUpdate] = useState<UpdateRecord | null>(null);
  const [phase, setPhase] = useState<Phase>('offer');
  const [percent, setPercent] = useState(0);
  const [dismissed, setDismissed] = useState(false);
  // The check's and the attempt's flags: read by answers that arrive later, never rendered.
  const mounted = useRef(false);
  const checkInFlight = useRef(false);
  const revealAgain = useRef(false);
  const installing = useRef(false);
  // Notices use the texts and the notice function of the moment they are shown.
  const latest = useRef({ s, onToast });
  useLayoutEffect(() => {
    latest.current = { s, onToast };
  });

  const runUpdateCheck = useCallback((reveal: boolean) => {
    if (!mounted.current || installing.current) return;
    if (reveal) revealAgain.current = true;
    // The running check serves this request too.
    if (checkInFlight.current) return;
    checkInFlight.current = true;
    checkForUpdate()
      .then(
        (found) => {
          if (!mounted.current || !found) return;
          setUpdate(found);
          if (revealAgain.current) setDismissed(false);
        },
        (error: unknown) => {
          if (!mounted.current) return;
          const { s: texts, onToast: toast } = latest.current;
          toast('error', fillPlaceholders(texts.updater.checkFailed, { message: errorMessage(error) }));
        },
      )
      .finally(() => {
        checkInFlight.current = false;
        revealAgain.current = false;
      });
  }, []);

  useEffect(() => {
    mounted.current = true;
    runUpdateCheck(false);
    return () => {
      mounted.current = false;
    };
  }, [runUpdateCheck]);
  useHostEvent<unknown>('app-reopened', () => runUpdateCheck(true));

  const installUpdate = async () => {
    if (!update || installing.current) return;
    installing.current = true;
    setPercent(0);
    setPhase('downloading');
    let total = 0;
    let received = 0;
    try {
      await downloadAndInstall(update.rid, (message) => {
        if (message.event === 'Started') {
          total = message.data.contentLength ?? 0;
        } else if (message.event === 'Progress') {
          received += message.data.chunkLength;
          if (total > 0) setPercent(Math.min(100, Math.round((received / total) * 100)));
        } else if (message.event === 'Finished') {
          setPhase('installing');
        }
      });
      await restartProgram();
    } catch (error) {
      if (!mounted.current) return;
      installing.current = false;
      setPhase('offer');
      const { s: texts, onToast: toast } = latest.current;
      toast('error', fillPlaceholders(texts.updater.error, { message: errorMessage(error) }));
    }
  };

  if (!update || dismissed) return null;
  return (
    <div className="update-banner animate-toast" role="status">
      <div className="update-banner-head">
        <span className="update-banner-glyph">
          <DownloadGlyph />
        </span>
        <div>
          {/* The feed's version is outside text: shown as text, never as markup. */}
          <div className="update-banner-title">{fillPlaceholders(s.updater.title, { version: update.version })}</div>
          <div className="update-banner-body">{s.updater.body}</div>
        </div>
      </div>
      {phase === 'offer' ? (
        <div className="update-banner-actions">
          <button type="button" className="update-banner-install" onClick={() => void installUpdate()}>
            {s.updater.install}
          </button>
          <button type="button" className="update-banner-later" onClick={() => setDismissed(true)}>
            {s.updater.later}
          </button>
        </div>
      ) : (
        <div className="update-banner-progress">
          <div className="update-banner-status">
            {phase === 'installing' ? s.updater.installing : fillPlaceholders(s.updater.downloading, { percent })}
          </div>
          <div className="update-banner-track">
            <div className="update-banner-fill" style={{ width: `${phase === 'installing' ? 100 : percent}%` }} />
          </div>
        </div>
      )}
    </div>
  );
}
