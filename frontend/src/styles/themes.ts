// The colour themes the theme choice lists, in its order. The style sheet keys each
// theme's four colour tokens on the `data-theme` attribute of the document element;
// the swatch is only the colour of the theme's button.
export const THEMES = [
  { code: 'violet', label: 'Violet', swatch: '#ff5c8a' },
  { code: 'teal_depths', label: 'Teal Depths', swatch: '#35e0c0' },
  { code: 'amber_dusk', label: 'Amber Dusk', swatch: '#ffb84d' },
  { code: 'crimson_steel', label: 'Crimson Steel', swatch: '#ff4d6d' },
  { code: 'ocean_blue', label: 'Ocean Blue', swatch: '#3d8bff' },
  { code: 'forest_emerald', label: 'Forest Emerald', swatch: '#2ecc71' },
  { code: 'royal_gold', label: 'Royal Gold', swatch: '#e8b923' },
  { code: 'slate_mono', label: 'Slate Mono', swatch: '#9aa5b1' },
  { code: 'indigo_night', label: 'Indigo Night', swatch: '#6c63ff' },
  { code: 'coral_sunset', label: 'Coral Sunset', swatch: '#ff7a45' },
  { code: 'rose_quartz', label: 'Rose Quartz', swatch: '#ffafcb' },
  { code: 'cyber_lime', label: 'Cyber Lime', swatch: '#b6ff3c' },
  { code: 'copper_forge', label: 'Copper Forge', swatch: '#d98b4a' },
  { code: 'magenta_pulse', label: 'Magenta Pulse', swatch: '#ff2fd0' },
] as const;

export type ThemeCode = (typeof THEMES)[number]['code'];

export const DEFAULT_THEME: ThemeCode = 'violet';

export function isThemeCode(value: unknown): value is ThemeCode {
  return typeof value === 'string' && THEMES.some((theme) => theme.code === value);
}

/** Puts the theme on the document element, where the derived colours are computed. */
export function applyTheme(code: ThemeCode, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', code);
}
