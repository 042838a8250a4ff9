// Before every test file: all six languages' tables, so that tests render any language at once,
// as the window does once their chunks are here. Pages are left to the files that show the
// whole shell, which preload them.
import { LANG_CODES, loadDictionary } from '../i18n';

await Promise.all(LANG_CODES.map(loadDictionary));
