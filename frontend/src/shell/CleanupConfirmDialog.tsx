// The confirmation before a cleanup target runs. Not built yet: while a target is under
// confirmation the shell mounts this in its place above the page.
import type { CleanupTarget } from './types';

export interface CleanupConfirmDialogProps {
  info: CleanupTarget;
  displayName: string;
  onCancel: () => void;
  onConfirmAll: () => void;
  onConfirmSelected: (names: string[]) => void;
}

export function CleanupConfirmDialog(_props: CleanupConfirmDialogProps) {
  return null;
}
