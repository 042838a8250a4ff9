import { afterEach, describe, expect, it } from 'vitest';
import { serviceOrigin, serviceUrl, type WebService } from './services';

const META_NAMES: Record<WebService, string> = { account: 'zintrel-account-service', range: 'zintrel-range-service' };

function handPage(service: WebService, content: string) {
  const meta = document.createElement('meta');
  meta.name = META_NAMES[service];
  meta.content = content;
  document.head.append(meta);
}

describe('the web services an address may name', () => {
  afterEach(() => {
    for (const meta of document.head.querySelectorAll('meta')) meta.remove();
  });

  it.each([
    ['https://apis.test', 'https://apis.test'],
    ['https://apis.test:8443/some/path?q=1', 'https://apis.test:8443'],
    // Plain http only where it never leaves the machine.
    ['http://127.0.0.1:5173', 'http://127.0.0.1:5173'],
    ['http://127.20.30.40', 'http://127.20.30.40'],
    ['http://0x7f000001:81', 'http://127.0.0.1:81'],
    ['http://[::1]:8080/', 'http://[::1]:8080'],
    ['http://[0:0:0:0:0:0:0:1]', 'http://[::1]'],
    ['http://localhost:3000', 'http://localhost:3000'],
    ['http://LocalHost', 'http://localhost'],
    ['http://apis.test', null],
    ['http://128.0.0.1', null],
    ['http://10.0.0.1', null],
    ['http://127.0.0.1.apis.test', null],
    ['http://localhost.apis.test', null],
    ['http://[::2]', null],
    ['ftp://127.0.0.1', null],
    ['file:///c:/service', null],
    ['', null],
    ['not an address', null],
  ])('%j gives %j', (content, origin) => {
    for (const service of ['account', 'range'] as const) {
      handPage(service, content);
      expect(serviceOrigin(service)).toBe(origin);
    }
  });

  it('builds no address for a service the page may not reach', () => {
    handPage('account', 'https://apis.test');
    handPage('range', 'http://ranges.test');
    expect(serviceUrl('account', '/api/account')).toBe('https://apis.test/api/account');
    expect(() => serviceUrl('range', '/range/ABCDE')).toThrow('no range service address was given to this page');
  });
});
