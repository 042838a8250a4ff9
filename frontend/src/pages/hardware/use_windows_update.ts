// The Windows Update part of the driver age card: search, the choice of titles, installing.
import { useCallback, useRef, useState } from 'react';
import {
  installDriverUpdates,
  searchDriverUpdates,
  type DriverUpdateSearch,
  type InstallOutcome,
} from '../../api/drivers';
import { errorMessage } from '../../lib/errors';
import { useMounted } from '../../lib/hooks/use_mounted';
import type { PushToast } from '../../shell/types';
import { distinct, toggleAllTitles, toggleTitle } from './driver_list';

export type { DriverUpdate, DriverUpdateSearch, InstallOutcome } from '../../api/drivers';

export interface WindowsUpdateState {
  updateSearch: DriverUpdateSearch | null;
  selectedTitles: string[];
  searching: boolean;
  installing: boolean;
  installOutcome: InstallOutcome | null;
  search: () => void;
  install: () => void;
  toggle: (title: string) => void;
  toggleAll: () => void;
}

export function useWindowsUpdate(pushToast: PushToast, onRebootRequired: () => void): WindowsUpdateState {
  const [updateSearch, setUpdateSearch] = useState<DriverUpdateSearch | null>(null);
  const [selectedTitles, setSelectedTitles] = useState<string[]>([]);
  const [searching, setSearching] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [installOutcome, setInstallOutcome] = useState<InstallOutcome | null>(null);
  // Set at once, so a second press before the next render is refused.
  const searchRunning = useRef(false);
  const installRunning = useRef(false);
  const mounted = useMounted();

  const search = useCallback(() => {
    if (searchRunning.current || installRunning.current) return;
    searchRunning.current = true;
    setSearching(true);
    setInstallOutcome(null);
    searchDriverUpdates()
      .then(
        (reply) => {
          if (!mounted.current) return;
          setUpdateSearch(reply);
          setSelectedTitles(distinct(reply.updates.map((update) => update.title)));
        },
        (error: unknown) => {
          if (mounted.current) pushToast('error', errorMessage(error));
        },
      )
      .finally(() => {
        searchRunning.current = false;
        if (mounted.current) setSearching(false);
      });
  }, [mounted, pushToast]);

  const install = useCallback(() => {
    if (installRunning.current || selectedTitles.length === 0) return;
    installRunning.current = true;
    setInstalling(true);
    installDriverUpdates(selectedTitles)
      .then(
        (outcome) => {
          if (!mounted.current) return;
          setInstallOutcome(outcome);
          setUpdateSearch(null);
          setSelectedTitles([]);
          if (outcome.reboot_required) onRebootRequired();
        },
        (error: unknown) => {
          if (mounted.current) pushToast('error', errorMessage(error));
        },
      )
      .finally(() => {
        installRunning.current = false;
        if (mounted.current) setInstalling(false);
      });
  }, [mounted, pushToast, onRebootRequired, selectedTitles]);

  const titles = updateSearch?.updates.map((update) => update.title) ?? [];
  const toggle = (title: string) => setSelectedTitles((chosen) => toggleTitle(chosen, title));
  const toggleAll = () => setSelectedTitles((chosen) => toggleAllTitles(chosen, titles));

  return { updateSearch, selectedTitles, searching, installing, installOutcome, search, install, toggle, toggleAll };
}
