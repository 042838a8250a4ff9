// The breached-password check: the password's SHA-1 is worked out in the page and only its
// first five hexadecimal characters are sent to the range service; the rest is looked up in
// the reply here.
import { serviceUrl } from '../../account/services';

/** The 40-character upper-case SHA-1 of the text's UTF-8 bytes, by the page's crypto interface. */
export async function sha1HexUpper(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-1', new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0'))
    .join('')
    .toUpperCase();
}

/**
 * The breach count of the first line that starts with `suffix` (case-sensitive), or null when
 * none does. The count is the text between the first colon and the next (or the line's end),
 * trimmed, read from its leading digits; no colon, or no digits, counts 0.
 */
export function breachCount(reply: string, suffix: string): number | null {
  const line = reply.split('\n').find((candidate) => candidate.startsWith(suffix));
  if (line === undefined) return null;
  const colon = line.indexOf(':');
  if (colon < 0) return 0;
  const field = line.slice(colon + 1).split(':')[0].trim();
  const digits = /^\d+/.exec(field);
  return digits ? Number(digits[0]) : 0;
}

/** The count of breaches the password was seen in, 0 or more, or null when in none. */
export async function checkPasswordBreach(password: string): Promise<number | null> {
  const hash = await sha1HexUpper(password);
  const response = await fetch(serviceUrl('range', `/range/${hash.slice(0, 5)}`), { credentials: 'omit' });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return breachCount(await response.text(), hash.slice(5));
}
