// The line icons of the profiles page; the stacked layers are the sidebar's own drawing.
import type { ReactNode } from 'react';
import { LineIcon } from '../../components/icons';
import { TweakKindIcon } from '../../features/tweaks/TweakIcon';
import { NavIcon } from '../../shell/nav_icons';
import type { PresetId } from './presets';

export function LayersIcon({ large = false }: { large?: boolean }) {
  return large ? (
    <span className="profiles-large-icon">
      <NavIcon page="profiles" />
    </span>
  ) : (
    <NavIcon page="profiles" />
  );
}

/** The folder of the file actions: the same drawing the file tweaks show. */
export function FolderIcon({ size = 16 }: { size?: number }) {
  return <TweakKindIcon kind="folder" size={size} />;
}

const presetDrawings: Record<Exclude<PresetId, 'gaming'>, ReactNode> = {
  study: (
    <>
      <path d="M12 6.5C10 5 7 4.5 3 5v13c4-.5 7 0 9 1.5 2-1.5 5-2 9-1.5V5c-4-.5-7 0-9 1.5z" />
      <path d="M12 6.5v13" />
    </>
  ),
  work: (
    <>
      <rect x="3" y="7" width="18" height="13" rx="2" />
      <path d="M9 7V5.5A1.5 1.5 0 0 1 10.5 4h3A1.5 1.5 0 0 1 15 5.5V7M3 13h18" />
    </>
  ),
};

export function PresetIcon({ preset }: { preset: PresetId }) {
  return preset === 'gaming' ? <NavIcon page="gaming" /> : <LineIcon size={18}>{presetDrawings[preset]}</LineIcon>;
}
