// The system monitor card's own `system_stats` poll: at once, then every 2500 ms while the
// card is shown. A failed call keeps what is shown; a reply that comes after the card left,
// or after a reply to a newer call, is dropped.
import { useEffect, useState } from 'react';
import { systemStats, type SystemStats } from '../../api/system';

export const STATS_POLL_MS = 2500;

export function useSystemStats(): SystemStats | null {
  const [stats, setStats] = useState<SystemStats | null>(null);
  useEffect(() => {
    let alive = true;
    let sent = 0;
    let shown = 0;
    const poll = () => {
      sent += 1;
      const request = sent;
      systemStats().then(
        (reply) => {
          if (!alive || request < shown) return;
          shown = request;
          setStats(reply);
        },
        () => undefined,
      );
    };
    poll();
    const timer = setInterval(poll, STATS_POLL_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, []);
  return stats;
}
