// A back-end event followed while the component is mounted.
import { useEffect, useEffectEvent } from 'react';
import { listen } from '../../host';

/**
 * Hands every `event` payload to the newest `onPayload` from mount to unmount. A listen that
 * completes only after the unmount is undone at once; a refused listen delivers nothing.
 */
export function useHostEvent<T>(event: string, onPayload: (payload: T) => void): void {
  const deliver = useEffectEvent(onPayload);
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    listen<T>(event, (payload) => {
      if (!gone) deliver(payload);
    }).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      () => undefined,
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [event]);
}
