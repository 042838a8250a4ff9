// The cards of one category, for the category pages to place among their panels.
import type { ReactNode } from 'react';
import type { PageProps, TweakCategory } from '../../shell/types';
import { TweakList } from './TweakList';

export interface CategoryTweaksProps extends PageProps {
  category: TweakCategory;
  /** Page items that close the list after the cards. */
  children?: ReactNode;
}

export function CategoryTweaks({ s, tweaks, busyId, onApply, category, children }: CategoryTweaksProps) {
  return (
    <TweakList s={s} tweaks={tweaks} query="" page={category} busyId={busyId} onApply={onApply}>
      {children}
    </TweakList>
  );
}
