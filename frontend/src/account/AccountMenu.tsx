// The account and preferences menu at the right end of the page header (account, language,
// theme, error reports). Not built yet: the header keeps its place.
import type { LangCode, UiTexts } from '../i18n';
import type { PushToast } from '../shell/types';
import type { ThemeCode } from '../styles/themes';

export interface AccountMenuProps {
  s: UiTexts;
  lang: LangCode;
  setLang: (code: LangCode) => void;
  theme: ThemeCode;
  setTheme: (code: ThemeCode) => void;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  pushToast: PushToast;
}

export function AccountMenu(_props: AccountMenuProps) {
  return <div className="account-slot" />;
}
