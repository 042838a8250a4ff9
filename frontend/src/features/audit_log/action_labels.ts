// The texts of the audit log's actions, shared by the change ledger and the overview page's
// short list of recent changes.
import type { UiTexts } from '../../i18n';

type ActionKey = keyof UiTexts['ledger']['actions'];

/** The audit actions that have a text of their own; any other is shown as it was recorded. */
export const ledgerActionKeys: Readonly<Record<string, ActionKey>> = {
  'tweak-applied': 'applied',
  'tweak-reverted': 'reverted',
  cleanup: 'cleanup',
  'files-deleted': 'filesDeleted',
  'disk-optimize': 'diskOptimize',
  'startup-change': 'startupChange',
  'restore-point': 'restorePoint',
};

/** The label of an audit action in the language of `s`, else the raw action text. */
export function ledgerActionLabel(s: UiTexts, action: string): string {
  // Own keys only: an action named "constructor" must not reach the object's prototype.
  return Object.hasOwn(ledgerActionKeys, action) ? s.ledger.actions[ledgerActionKeys[action]] : action;
}
