// Before every test file: all six languages' tables and every page's module, so that tests
// render any language and page at once, as the window does once their chunks are here.
import { LANG_CODES, loadDictionary } from '../i18n';
import { PAGES } from '../shell/PageBody';

await Promise.all([...LANG_CODES.map(loadDictionary), ...Object.values(PAGES).map((page) => page.preload())]);
