// The programs Windows starts at sign-in, each switched on or off through Windows' own
// approval state. Items whose program is gone are only counted.
import { useState } from 'react';
import { listStartupItems, setStartupEnabled } from '../../api/startup';
import { AdminBadge } from '../../components';
import { fillPlaceholders, type UiTexts } from '../../i18n';
import { NavIcon } from '../../shell/nav_icons';
import type { PushToast } from '../../shell/types';
import { startupDisplayName, startupListView, startupRowKey } from './startup_items';
import { SwitchListPanel } from './SwitchListPanel';
import { RowChip, SwitchRow } from './SwitchRow';
import { useSwitchList } from './use_switch_list';

const REFRESH_MIN_MS = 450;

export interface StartupItemsPanelProps {
  s: UiTexts;
  pushToast: PushToast;
}

function locationLabel(s: UiTexts, location: string): string {
  if (location === 'run32') return s.startupManager.locationRun32;
  if (location === 'folder') return s.startupManager.locationFolder;
  return s.startupManager.locationRun;
}

export function StartupItemsPanel({ s, pushToast }: StartupItemsPanelProps) {
  const list = useSwitchList({ list: listStartupItems, refreshMinMs: REFRESH_MIN_MS, pushToast });
  const [query, setQuery] = useState('');
  const view = startupListView(list.rows, query);
  const texts = s.startupManager;

  const notes = (
    <>
      <p>{texts.impactNote}</p>
      {view.hiddenCount > 0 && <p>{fillPlaceholders(texts.hiddenOrphans, { count: view.hiddenCount })}</p>}
    </>
  );

  return (
    <SwitchListPanel
      s={s}
      texts={texts}
      notes={notes}
      loaded={list.loaded}
      refreshing={list.refreshing}
      error={list.error}
      onRefresh={() => void list.refresh()}
      total={view.visible.length}
      enabledCount={view.enabledCount}
      shownCount={view.shown.length}
      query={query}
      onQuery={setQuery}
    >
      {view.shown.map((item, index) => {
        const key = startupRowKey(item);
        return (
          <SwitchRow
            key={key}
            s={s}
            index={index}
            tone="startup"
            icon={<NavIcon page="startup" />}
            title={startupDisplayName(item)}
            chips={
              <>
                <RowChip>{locationLabel(s, item.location)}</RowChip>
                {item.requires_admin && (
                  <>
                    <RowChip strong>{texts.machineWide}</RowChip>
                    <AdminBadge label={s.badges.admin} />
                  </>
                )}
              </>
            }
            detail={item.command}
            enabled={item.enabled}
            busy={list.busyKey === key}
            onToggle={() =>
              void list.change(key, () =>
                setStartupEnabled({ scope: item.scope, location: item.location, name: item.name, enabled: !item.enabled }),
              )
            }
          />
        );
      })}
    </SwitchListPanel>
  );
}
