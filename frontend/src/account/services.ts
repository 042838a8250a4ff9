// The web services the page calls itself. Their addresses come from the host that serves the
// page (the main page's meta elements); a page served without them reaches no service.
export type WebService = 'account' | 'range';

const META_NAMES: Record<WebService, string> = {
  account: 'zintrel-account-service',
  range: 'zintrel-range-service',
};

// The parser has already written an IPv4 host as four decimal parts and an IPv6 one in its
// shortest form, so these cover every spelling of a loopback address.
const LOOPBACK_IPV4 = /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/;

function isLoopbackHost(hostname: string): boolean {
  return hostname === 'localhost' || hostname === '[::1]' || LOOPBACK_IPV4.test(hostname);
}

/**
 * The service's origin, or null when the page was handed none it may use: an https address,
 * or an http one on this machine's loopback, which never leaves the machine.
 */
export function serviceOrigin(service: WebService): string | null {
  const content = document.querySelector(`meta[name="${META_NAMES[service]}"]`)?.getAttribute('content') ?? '';
  try {
    const url = new URL(content);
    if (url.protocol === 'https:') return url.origin;
    return url.protocol === 'http:' && isLoopbackHost(url.hostname) ? url.origin : null;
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
