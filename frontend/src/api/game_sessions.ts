// Game sessions: the switch and the list of registered games the back end's watcher follows.
import { call } from './commands';

export interface GameEntry {
  /** The executable's full path as the user picked it. */
  path: string;
  /** The file name without its extension. */
  name: string;
}

/** The payload of `game-session-changed`. */
export interface GameSessionEvent {
  active: boolean;
  name: string | null;
  freed_bytes: number;
}

export const GAME_SESSION_CHANGED = 'game-session-changed';

export const gameSessionsEnabled = () => call('game_sessions_enabled');
export const listGameSessions = () => call('list_game_sessions');
export const setGameSessionsEnabled = (enabled: boolean) => call('set_game_sessions_enabled', { enabled });
export const addGameSession = (path: string) => call('add_game_session', { path });
export const removeGameSession = (path: string) => call('remove_game_session', { path });
