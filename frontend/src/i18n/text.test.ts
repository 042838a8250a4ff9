import { describe, expect, it } from 'vitest';
import { en } from './en';
import { fillPlaceholders, formatBytes, textFor } from './text';

describe('fillPlaceholders', () => {
  it.each([
    ['{applied} of {total} tweaks active', { applied: 3, total: 61 }, '3 of 61 tweaks active'],
    ['{applied} of {total} tweaks active', { applied: 3 }, '3 of {total} tweaks active'],
    ['No results for "{query}".', { query: '$& $1 {x} "q"' }, 'No results for "$& $1 {x} "q"".'],
    ['{a}{a} {A}', { a: 1500, other: 'x' }, '15001500 {A}'],
    ['{n}', { n: 0.5 }, '0.5'],
  ])('fills %j with %j', (text, values, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });

  it('fills name after name, so an inserted placeholder is filled by a later value', () => {
    expect(fillPlaceholders('{a}', { a: '{b}', b: 'x' })).toBe('x');
    expect(fillPlaceholders('{b}', { a: 'x', b: '{a}' })).toBe('{a}');
  });
});

describe('textFor', () => {
  const group = { known: { name: 'Dict name', description: 'Dict description' } };

  it('takes both texts from the dictionary entry when there is one', () => {
    expect(textFor(group, 'known', 'Back end', 'Back end text')).toEqual({
      name: 'Dict name',
      description: 'Dict description',
    });
  });

  it.each(['missing', 'constructor', '__proto__', 'toString'])(
    'falls back to the back end texts for %s',
    (id) => {
      expect(textFor(en.tweaks, id, 'Back end', 'Back end text')).toEqual({
        name: 'Back end',
        description: 'Back end text',
      });
    },
  );
});

describe('formatBytes', () => {
  it.each([
    [0, '0 MB'],
    [-5, '0 MB'],
    [Number.NaN, '0 MB'],
    [1, '0.0 MB'],
    [262_144, '0.3 MB'],
    [1_048_576, '1.0 MB'],
    [1_073_741_823, '1024.0 MB'],
    [1_073_741_824, '1.00 GB'],
    [1_207_959_552, '1.13 GB'],
    [1536 * 1_048_576, '1.50 GB'],
  ])('formats %d as %s', (bytes, expected) => {
    expect(formatBytes(bytes)).toBe(expected);
  });
});
