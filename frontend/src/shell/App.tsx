// The main window's root view: title bar, sidebar and page area, and the state that
// outlives a page switch (lists, samples, the automatic memory clean, the account, language,
// theme, notices, dialogs).
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { AccountMenu } from '../account/AccountMenu';
import { useAccount } from '../account/use_account';
import { dictionary, loadDictionary, textFor, type LangCode } from '../i18n';
import { errorMessage, ReportedError } from '../lib/errors';
import { CleanupConfirmDialog } from './CleanupConfirmDialog';
import {
  saveLanguage,
  saveRamAutoMinutes,
  saveTheme,
  storedLanguage,
  storedRamAutoMinutes,
  storedTheme,
} from '../prefs/preferences';
import '../styles/main.css';
import { applyTheme, type ThemeCode } from '../styles/themes';
import { fetchLists, restoreAll, runCleanupTarget, toggleTweak } from './actions';
import { hidesCounter, pageLabel } from './navigation';
import { PageBody } from './PageBody';
import { PageHeader } from './PageHeader';
import { useRamAutoClean } from './ram_auto';
import { RestoreDialog } from './RestoreDialog';
import { Sidebar } from './Sidebar';
import { ramPercent, useSystemSampler } from './system_sampler';
import { tip } from './tip';
import { TipWidget } from './TipWidget';
import { TitleBar } from './TitleBar';
import { UpdateBanner } from './UpdateBanner';
import { ToastStack, useToasts } from './toasts';
import type { CleanupTarget, PageKey, PageProps, TweakDescriptor } from './types';

export default function App() {
  const [lang, setLangState] = useState<LangCode>(storedLanguage);
  const [theme, setThemeState] = useState<ThemeCode>(storedTheme);
  const [tweaks, setTweaks] = useState<TweakDescriptor[]>([]);
  const [cleanupTargets, setCleanupTargets] = useState<CleanupTarget[]>([]);
  const [page, setPage] = useState<PageKey>('overview');
  const [query, setQuery] = useState('');
  const [busyId, setBusyId] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<CleanupTarget | null>(null);
  const [restoreOpen, setRestoreOpen] = useState(false);
  const [restoring, setRestoring] = useState(false);
  const [accountMenuOpen, setAccountMenuOpen] = useState(false);
  const [autoMinutes, setAutoMinutes] = useState(storedRamAutoMinutes);
  const [toasts, pushToast] = useToasts();
  const samples = useSystemSampler();
  const auto = useRamAutoClean(autoMinutes);
  const pageArea = useRef<HTMLElement>(null);

  const s = dictionary[lang];
  const account = useAccount(s, pushToast);
  const authed = account.auth.status === 'authenticated';

  // Before paint, so the first frame already has the chosen colours.
  useLayoutEffect(() => applyTheme(theme), [theme]);
  // Assistive tools and the browser's text rules (hyphens, quotes) read the document's language.
  useLayoutEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);

  const reloadLists = useCallback(
    () =>
      fetchLists().then((lists) => {
        setTweaks(lists.tweaks);
        setCleanupTargets(lists.cleanupTargets);
        return lists;
      }),
    [],
  );

  // The pages' reload: its failure is shown here once, and still rejects, so that no page
  // goes on to report success or to drop what the reload should have confirmed.
  const onChanged = useCallback(async () => {
    try {
      await reloadLists();
    } catch (error) {
      const message = errorMessage(error);
      pushToast('error', message);
      throw new ReportedError(message);
    }
  }, [reloadLists, pushToast]);

  useEffect(() => {
    reloadLists().catch((error: unknown) => pushToast('error', errorMessage(error)));
  }, [reloadLists, pushToast]);

  // The new language shows once its table is here, all texts at once; the last choice wins.
  const chosenLang = useRef<LangCode>(lang);
  const setLang = useCallback((code: LangCode) => {
    chosenLang.current = code;
    void loadDictionary(code).then(() => {
      if (chosenLang.current !== code) return;
      setLangState(code);
      saveLanguage(code);
    });
  }, []);
  const setTheme = useCallback((code: ThemeCode) => {
    setThemeState(code);
    saveTheme(code);
  }, []);

  const navigate = useCallback((next: PageKey) => {
    setPage(next);
    setQuery('');
    pageArea.current?.scrollTo?.({ top: 0, behavior: 'instant' });
  }, []);

  const onChangeAuto = useCallback((minutes: number) => {
    setAutoMinutes(minutes);
    saveRamAutoMinutes(minutes);
  }, []);

  const appliedCount = tweaks.filter((tweak) => tweak.applied).length;
  const newest = samples.at(-1);
  const searching = query.trim() !== '';

  const pageProps: PageProps = useMemo(
    () => ({
      s,
      lang,
      tweaks,
      cleanupTargets,
      samples,
      busyId,
      authed,
      autoMinutes,
      auto,
      pushToast,
      onNavigate: navigate,
      onChanged,
      onFixed: reloadLists,
      onApply: (tweak) => toggleTweak({ s, pushToast, reloadLists, setBusyId }, tweak),
      onChangeAuto,
      onRequireAuth: () => {
        pushToast('error', s.profiles.signInRequired);
        setAccountMenuOpen(true);
      },
      onRun: setConfirming,
      onExplain: () => pushToast('error', s.ipMask.explainerToast),
    }),
    [
      s, lang, tweaks, cleanupTargets, samples, busyId, autoMinutes, auto, pushToast, navigate, reloadLists,
      onChanged, onChangeAuto, authed,
    ],
  );

  const runCleanup = (target: CleanupTarget, names?: string[]) => {
    setConfirming(null);
    void runCleanupTarget({ s, pushToast, setBusyId }, target, names);
  };

  return (
    <div className="app-root">
      <TitleBar
        s={s}
        appliedCount={appliedCount}
        totalCount={tweaks.length}
        cpuPct={newest?.cpu ?? null}
        ramPct={ramPercent(newest)}
      />
      <div className="app-body">
        <Sidebar
          s={s}
          active={page}
          onNavigate={navigate}
          foot={<TipWidget s={s} onTip={(quantity) => void tip(s, pushToast, quantity)} />}
        />
        <main ref={pageArea} className="page-area app-field">
          <div className="page-column" data-wide={page === 'overview' && !searching}>
            <PageHeader
              s={s}
              title={pageLabel(s, page)}
              showCounter={searching || !hidesCounter(page)}
              appliedCount={appliedCount}
              totalCount={tweaks.length}
              restoring={restoring}
              onRestoreAll={() => setRestoreOpen(true)}
              query={query}
              onQuery={setQuery}
              account={
                <AccountMenu
                  {...account}
                  s={s}
                  lang={lang}
                  setLang={setLang}
                  theme={theme}
                  setTheme={setTheme}
                  open={accountMenuOpen}
                  onOpenChange={setAccountMenuOpen}
                  pushToast={pushToast}
                />
              }
            />
            <PageBody page={page} query={query} {...pageProps} />
            <p className="page-note">{s.headerNote}</p>
          </div>
        </main>
      </div>
      {confirming && (
        <CleanupConfirmDialog
          key={confirming.id}
          s={s}
          info={confirming}
          displayName={textFor(s.cleanup, confirming.id, confirming.name, confirming.description).name}
          onCancel={() => setConfirming(null)}
          onConfirmAll={() => runCleanup(confirming)}
          onConfirmSelected={(names) => runCleanup(confirming, names)}
        />
      )}
      {restoreOpen && (
        <RestoreDialog
          s={s}
          count={appliedCount}
          onCancel={() => setRestoreOpen(false)}
          onConfirm={() => {
            setRestoreOpen(false);
            void restoreAll({ s, pushToast, reloadLists, setRestoring }, tweaks);
          }}
        />
      )}
      <UpdateBanner s={s} onToast={pushToast} />
      <ToastStack toasts={toasts} />
    </div>
  );
}
