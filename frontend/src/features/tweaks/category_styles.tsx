// The look of the five tweak categories: the icon (the sidebar's own drawing), the hover
// gradient of a tweak card and the colour of a tool card's tile.
import type { ReactNode } from 'react';
import { NavIcon } from '../../shell/nav_icons';
import { MAINTENANCE, type TweakCategory } from '../../shell/types';

export interface CategoryStyle {
  icon: ReactNode;
  /** Hover gradient of a tweak card, top left to bottom right. */
  ring: string;
  /** The category colour; tiles use it at 15 % behind the symbol and 30 % in their ring. */
  chip: string;
}

function style(category: TweakCategory, from: string, to: string, chip: string): CategoryStyle {
  return {
    // Drawn at the tweak icon's 24 px by the fallback frame.
    icon: (
      <span className="tweak-symbol-fallback">
        <NavIcon page={category} />
      </span>
    ),
    // 4d and 1a are 30 % and 10 % opacity.
    ring: `linear-gradient(to bottom right, ${from}4d, ${to}1a)`,
    chip,
  };
}

export const categoryStyles: Readonly<Record<TweakCategory, CategoryStyle>> = {
  performance: style('performance', '#fcbb00', '#fe6e00', '#fcbb00'),
  privacy: style('privacy', '#00d294', '#00baa7', '#00d294'),
  ui: style('ui', '#ec6cff', '#ac4bff', '#ec6cff'),
  manutenzione: style(MAINTENANCE, '#00bcfe', '#00b7d7', '#00bcfe'),
  gaming: style('gaming', '#ff667f', '#fb2c36', '#ff667f'),
};
