// The web services the page calls itself. Their addresses come from the host that serves the
// page (the main page's meta elements); a page served without them reaches no service.
export type WebService = 'account' | 'range';

const META_NAMES: Record<WebService, string> = {
  account: 'zintrel-account-service',
  range: 'zintrel-range-service',
};

/** The service's origin, or null when the page was handed none that is an http(s) address. */
export function serviceOrigin(service: WebService): string | null {
  const content = document.querySelector(`meta[name="${META_NAMES[service]}"]`)?.getAttribute('content') ?? '';
  try {
    const url = new URL(content);
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.origin : null;
  } catch {
    return null;
  }
}

/** The address of `path` under the service; throws when the page knows no such service. */
export function serviceUrl(service: WebService, path: string): string {
  const origin = serviceOrigin(service);
  if (origin === null) throw new Error(`no ${service} service address was given to this page`);
  return origin + path;
}
