// The game sessions panel: the switch of automatic game sessions, the registered games and the
// session that runs. The back end's watcher runs the sessions; this panel edits the stored switch
// and list and shows the watcher's events.
import { useState } from 'react';
import { openFileDialog } from '../../api/desktop';
import {
  addGameSession,
  GAME_SESSION_CHANGED,
  gameSessionsEnabled,
  listGameSessions,
  removeGameSession,
  setGameSessionsEnabled,
  type GameEntry,
  type GameSessionEvent,
} from '../../api/game_sessions';
import { PanelHeader, StatusChip } from '../../components';
import { fillPlaceholders, formatBytes, type UiTexts } from '../../i18n';
import { errorMessage } from '../../lib/errors';
import { useGuardedAction } from '../../lib/hooks/use_guarded_action';
import { useHostEvent } from '../../lib/hooks/use_host_event';
import { useMounted } from '../../lib/hooks/use_mounted';
import { useReplyOnMount } from '../../lib/hooks/use_reply_on_mount';
import './game_sessions.css';

const EXECUTABLE_FILTERS = [{ name: 'Windows executable', extensions: ['exe'] }];

interface Session {
  name: string;
  freedBytes: number;
}

export function GameSessionsPanel({ s }: { s: UiTexts }) {
  const texts = s.gameSessions;
  const [enabled, setEnabled] = useState(false);
  const [games, setGames] = useState<GameEntry[]>([]);
  const [session, setSession] = useState<Session | null>(null);
  const [expanded, setExpanded] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useMounted();
  // Every failure of an action lands in the error chip, never in a notice.
  const { busy, run } = useGuardedAction((_kind, message) => {
    if (mounted.current) setError(message);
  });

  function readStored() {
    return Promise.all([gameSessionsEnabled(), listGameSessions()]);
  }
  function show([flag, list]: [boolean, GameEntry[]]) {
    setEnabled(flag);
    setGames(list);
  }
  async function load() {
    const stored = await readStored();
    if (mounted.current) show(stored);
  }

  function guarded(action: () => Promise<void>) {
    return run(async () => {
      setError(null);
      await action();
    });
  }

  useReplyOnMount(readStored, show, (failure) => setError(errorMessage(failure)));

  useHostEvent<GameSessionEvent>(GAME_SESSION_CHANGED, (event) => {
    setSession(event.active && event.name !== null ? { name: event.name, freedBytes: event.freed_bytes } : null);
  });

  const toggle = () =>
    guarded(async () => {
      const next = !enabled;
      await setGameSessionsEnabled(next);
      if (mounted.current) setEnabled(next);
    });

  const add = () =>
    guarded(async () => {
      const chosen = await openFileDialog({ multiple: false, filters: EXECUTABLE_FILTERS });
      if (typeof chosen !== 'string') return;
      await addGameSession(chosen);
      await load();
    });

  const remove = (path: string) =>
    guarded(async () => {
      await removeGameSession(path);
      await load();
    });

  const listed = games.length > 0;
  const open = expanded && listed;
  return (
    <section className="tool-panel game-sessions" aria-busy={busy} data-testid="game-sessions">
      <PanelHeader
        title={texts.title}
        description={texts.subtitle}
        actions={
          <button
            type="button"
            role="switch"
            className="game-sessions-switch"
            aria-checked={enabled}
            aria-label={texts.title}
            disabled={busy}
            onClick={toggle}
          >
            <span className="game-sessions-knob" />
          </button>
        }
      />
      {session !== null && (
        <StatusChip tone="active">
          {session.freedBytes > 0
            ? fillPlaceholders(texts.activeFreed, { name: session.name, freed: formatBytes(session.freedBytes) })
            : fillPlaceholders(texts.active, { name: session.name })}
        </StatusChip>
      )}
      <div className="game-sessions-toolbar">
        <button
          type="button"
          className="game-sessions-disclosure"
          disabled={!listed}
          aria-expanded={open}
          onClick={() => setExpanded((value) => !value)}
        >
          {fillPlaceholders(texts.gamesCount, { count: games.length })}
          {listed && <span className="game-sessions-marker">{expanded ? '\u2212' : '+'}</span>}
        </button>
        <button type="button" className="tool-secondary-action" disabled={busy} onClick={add}>
          {texts.addGame}
        </button>
      </div>
      {open && (
        <ul className="game-sessions-list">
          {games.map((game) => (
            <li key={game.path} className="game-sessions-row">
              <div className="game-sessions-copy">
                <strong>{game.name}</strong>
                <span className="game-sessions-path" title={game.path}>
                  {game.path}
                </span>
              </div>
              <button
                type="button"
                className="game-sessions-remove"
                aria-label={`${s.search.clear}: ${game.name}`}
                disabled={busy}
                onClick={() => remove(game.path)}
              >
                {'\u00d7'}
              </button>
            </li>
          ))}
        </ul>
      )}
      {error !== null && <StatusChip tone="error">{error}</StatusChip>}
    </section>
  );
}
