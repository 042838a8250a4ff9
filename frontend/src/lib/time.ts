// Time formatting that follows the web view's default locale, not the interface language.

/** The local time of `date` as two-digit hour and minute ("14:10"). */
export function formatShortTime(date: Date): string {
  return date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
}

/** The local date and time of `date` in the web view's default format. */
export function formatLocalDateTime(date: Date): string {
  return date.toLocaleString();
}
