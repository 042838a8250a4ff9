import { describe, expect, it } from 'vitest';
import { dictionary, LANG_CODES } from '.';
import { en } from './en';

type Tree = { [key: string]: string | Tree };

function leaves(tree: Tree, prefix = ''): [string, string][] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === 'string' ? [[prefix + key, value] as [string, string]] : leaves(value, `${prefix}${key}.`),
  );
}

const english = new Map(leaves(en as unknown as Tree));
const placeholders = (text: string) => (text.match(/\{[A-Za-z0-9_]+\}/g) ?? []).sort();

describe.each(LANG_CODES.filter((code) => code !== 'en'))('the %s texts', (code) => {
  const texts = new Map(leaves(dictionary[code] as unknown as Tree));

  it('have exactly the English key paths, in the same order', () => {
    expect([...texts.keys()]).toEqual([...english.keys()]);
  });

  it('keep every placeholder of the English text', () => {
    for (const [path, text] of english) {
      expect(placeholders(texts.get(path) ?? ''), path).toEqual(placeholders(text));
    }
  });

  it('keep the product name wherever English has it', () => {
    for (const [path, text] of english) {
      if (text.includes('Zintrel')) expect(texts.get(path), path).toContain('Zintrel');
    }
  });
});

describe.each(LANG_CODES)('the %s dictionary', (code) => {
  const texts = leaves(dictionary[code] as unknown as Tree);

  it('has no empty text', () => {
    expect(texts.filter(([, text]) => text.trim() === '').map(([path]) => path)).toEqual([]);
  });

  it('names the product and the soon badge as fixed', () => {
    expect(dictionary[code].appName).toBe('Zintrel');
    const soon = dictionary[code].badges.soon;
    expect(soon).toBe(soon.toLocaleUpperCase(code));
  });
});
