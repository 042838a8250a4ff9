// The account service's requests, made by the page itself. No request carries cookies; the
// Authorization header is the only credential.
import { serviceUrl } from './services';

export type AuthMode = 'login' | 'register';

export interface RegisterDetails {
  firstName: string;
  lastName: string;
  dateOfBirth: string;
}

export interface AccountStatus {
  email: string;
  emailVerified: boolean;
}

function send(path: string, init: RequestInit): Promise<Response> {
  return fetch(serviceUrl('account', path), { ...init, credentials: 'omit' });
}

function postJson(path: string, body: unknown): Promise<Response> {
  return send(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
}

const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });

/** The failure text of a reply that is no success: the service's `error`, else "HTTP <status>". */
export async function failureText(response: Response): Promise<string> {
  try {
    const body: unknown = await response.json();
    if (body !== null && typeof body === 'object' && 'error' in body) {
      const { error } = body as { error: unknown };
      if (typeof error === 'string' && error !== '') return error;
    }
  } catch {
    // Not JSON: the status speaks.
  }
  return `HTTP ${response.status}`;
}

async function expectSuccess(response: Response): Promise<Response> {
  if (!response.ok) throw new Error(await failureText(response));
  return response;
}

export type AccountReply = { kind: 'ok'; status: AccountStatus } | { kind: 'unauthorized' } | { kind: 'failed' };

/** The account request: its answer, a 401, or any other failure (no reply, a bad status, no JSON). */
export async function fetchAccount(token: string): Promise<AccountReply> {
  try {
    const response = await send('/api/account', { headers: bearer(token) });
    if (response.status === 401) return { kind: 'unauthorized' };
    if (!response.ok) return { kind: 'failed' };
    const body = (await response.json()) as { email?: unknown; emailVerified?: unknown };
    if (body === null || typeof body !== 'object' || typeof body.email !== 'string') return { kind: 'failed' };
    return { kind: 'ok', status: { email: body.email, emailVerified: body.emailVerified === true } };
  } catch {
    return { kind: 'failed' };
  }
}

/** Signs in or registers; resolves to the service's token. */
export async function requestToken(
  mode: AuthMode,
  email: string,
  password: string,
  extra?: RegisterDetails,
): Promise<string> {
  const body =
    mode === 'register' && extra
      ? { email, password, firstName: extra.firstName, lastName: extra.lastName, dateOfBirth: extra.dateOfBirth }
      : { email, password };
  const response = await expectSuccess(await postJson(`/api/auth/${mode}`, body));
  const reply = (await response.json()) as { token?: unknown };
  if (reply === null || typeof reply !== 'object' || typeof reply.token !== 'string') {
    throw new Error('the account service sent no token');
  }
  return reply.token;
}

export async function requestVerificationMail(token: string): Promise<void> {
  await expectSuccess(await send('/api/auth/resend-verification', { method: 'POST', headers: bearer(token) }));
}

export async function requestPasswordReset(email: string): Promise<void> {
  await expectSuccess(await postJson('/api/auth/forgot-password', { email }));
}

/** The tip page's address for `quantity` coffees, as the service sent it (unchecked). */
export async function requestTipUrl(quantity: number): Promise<unknown> {
  const response = await expectSuccess(await postJson('/api/tip', { quantity }));
  const reply = (await response.json()) as { url?: unknown } | null;
  return reply?.url;
}
