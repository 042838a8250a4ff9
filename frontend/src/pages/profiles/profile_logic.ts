// The pure rules of the profiles page: dates of saved profiles and the comparison's inputs.
import type { TweakProfile } from '../../api/profiles';
import type { ComparisonRequest, ProfileComparison } from '../../api/report';

/** The local date of a `created_at` in the web view's own locale; empty for no valid time. */
export function formatProfileDate(createdAt: string): string {
  // Number("") is 0, so an empty value falls out with the non-positive ones.
  const seconds = Number(createdAt);
  if (!Number.isFinite(seconds) || seconds <= 0) return '';
  const date = new Date(seconds * 1000);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString();
}

export interface ComparisonInputs {
  leftName: string;
  rightName: string;
  include: boolean;
  comparison: ProfileComparison | null;
  profiles: readonly TweakProfile[];
}

export function canCompare({ leftName, rightName, profiles }: ComparisonInputs): boolean {
  const listed = (name: string) => profiles.some((profile) => profile.name === name);
  return leftName !== rightName && listed(leftName) && listed(rightName);
}

/** The held comparison while it still matches both selectors and the saved list. */
export function shownComparison(inputs: ComparisonInputs): ProfileComparison | null {
  const { comparison, leftName, rightName } = inputs;
  if (comparison === null || !canCompare(inputs)) return null;
  return comparison.left_name === leftName && comparison.right_name === rightName ? comparison : null;
}

export function reportArgument(inputs: ComparisonInputs): ComparisonRequest | null {
  if (!inputs.include || shownComparison(inputs) === null) return null;
  return { left_name: inputs.leftName, right_name: inputs.rightName };
}
