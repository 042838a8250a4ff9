// A one-button action: busy while it runs, one toast when it ends (its success text, or the
// back end's error text unchanged).
import { useState } from 'react';
import type { PushToast } from '../../shell/types';
import { errorMessage } from '../errors';
import { useMounted } from './use_mounted';

export function useToastedRun(onToast: PushToast): [boolean, (task: () => Promise<string>) => Promise<void>] {
  const [running, setRunning] = useState(false);
  const mounted = useMounted();
  const run = async (task: () => Promise<string>) => {
    setRunning(true);
    try {
      onToast('success', await task());
    } catch (error) {
      onToast('error', errorMessage(error));
    } finally {
      if (mounted.current) setRunning(false);
    }
  };
  return [running, run];
}
