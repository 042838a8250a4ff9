// The text of a failed call as the user sees it: the back end's own error text unchanged.

export function errorMessage(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
