// Which addresses received from outside (an audit, a web service's reply) the page opens in the
// default browser: absolute https addresses only.
export function isOpenableUrl(url: unknown): url is string {
  if (typeof url !== 'string') return false;
  try {
    return new URL(url).protocol === 'https:';
  } catch {
    return false;
  }
}
