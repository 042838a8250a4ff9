// The text of a failed call as the user sees it: the back end's own error text unchanged.
import type { PushToast } from '../shell/types';

export function errorMessage(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * A failure the user was already shown in a notice. It still rejects, so the caller stops
 * where its own steps say; whoever catches it adds no second notice.
 */
export class ReportedError extends Error {
  override name = 'ReportedError';
}

/** Shows `error` as an error notice with its text, unless it was shown already. */
export function reportFailure(pushToast: PushToast, error: unknown): void {
  if (!(error instanceof ReportedError)) pushToast('error', errorMessage(error));
}
