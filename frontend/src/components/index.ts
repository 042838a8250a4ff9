// The page building blocks shared by the tool panels and the tweak cards.
export { AdminBadge, SoonBadge } from './Badges';
export { DetailsToggle } from './DetailsToggle';
export { LIST_SEARCH_PLACEHOLDERS, ListSearchBox } from './ListSearchBox';
export { PanelHeader } from './PanelHeader';
export { StatusChip, type StatusTone } from './StatusChip';
export { ToggleSwitch } from './ToggleSwitch';
