import { afterEach, describe, expect, it } from 'vitest';
import { dictionary } from '../i18n';
import { installScriptedHost, render, settle } from '../lib/test_support';
import { TipWidget } from '../shell/TipWidget';
import { AccountMenu, type AccountMenuProps } from './AccountMenu';

const s = dictionary.en;
const nothing = async () => undefined;

function menu(email: string | null): AccountMenuProps {
  return {
    s,
    lang: 'en',
    setLang: () => undefined,
    theme: 'violet',
    setTheme: () => undefined,
    auth: email === null ? { status: 'anonymous' } : { status: 'authenticated', email, emailVerified: true },
    open: false,
    onOpenChange: () => undefined,
    pushToast: () => undefined,
    onAuthenticate: nothing,
    onLogout: () => undefined,
    onResendVerification: nothing,
    onForgotPassword: nothing,
  };
}

afterEach(() => document.body.replaceChildren());

describe('the account button', () => {
  it('shows a photo only for the address it was loaded for', async () => {
    const answers = new Map<string, (photo: unknown) => void>();
    installScriptedHost({
      read_avatar: ({ email }: Record<string, unknown>) => new Promise((done) => answers.set(String(email), done)),
    });
    const view = await render(<AccountMenu {...menu('first@x.test')} />);
    await view.rerender(<AccountMenu {...menu('second@x.test')} />);
    await settle();
    // The first address's answer comes after the second address signed in: it is dropped.
    answers.get('first@x.test')!('data:image/jpeg;base64,FIRST');
    await settle();
    expect(view.container.querySelector('img')).toBeNull();
    answers.get('second@x.test')!('not a photo');
    await settle();
    expect(view.container.querySelector('img')).toBeNull();

    await view.rerender(<AccountMenu {...menu('first@x.test')} />);
    await settle();
    answers.get('first@x.test')!('data:image/jpeg;base64,AGAIN');
    await settle();
    expect(view.container.querySelector('img')?.getAttribute('src')).toBe('data:image/jpeg;base64,AGAIN');

    // Signed out, no photo shows and nothing is asked.
    await view.rerender(<AccountMenu {...menu(null)} />);
    expect(view.container.querySelector('img')).toBeNull();
    expect(view.container.querySelector('.avatar-badge')).toBeNull();
  });
});

describe('the tip widget', () => {
  it('counts from 1 to 10 and can be used only while open', async () => {
    const tips: number[] = [];
    const view = await render(<TipWidget s={s} onTip={(quantity) => tips.push(quantity)} />);
    const button = (name: string) => view.container.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`)!;
    const cta = () => [...view.container.querySelectorAll('button')].find((b) => b.textContent === s.coffee.cta)!;
    expect([button(s.coffee.fewer).disabled, button(s.coffee.more).disabled, cta().disabled]).toEqual([true, true, true]);
    expect(view.container.querySelector('.tip-area')?.getAttribute('aria-hidden')).toBe('true');

    view.container.querySelector<HTMLButtonElement>('.tip-row')!.click();
    await settle();
    expect(button(s.coffee.fewer).disabled).toBe(true);
    for (let i = 0; i < 9; i += 1) button(s.coffee.more).click();
    await settle();
    expect(view.container.querySelector('.tip-count')?.textContent).toBe('10 ☕');
    expect(button(s.coffee.more).disabled).toBe(true);
    cta().click();
    cta().click();
    expect(tips).toEqual([10, 10]);
  });
});
