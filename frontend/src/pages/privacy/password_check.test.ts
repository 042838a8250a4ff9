import { describe, expect, it } from 'vitest';
import { breachCount, sha1HexUpper } from './password_check';

const SUFFIX = '1E4C9B93F3F0682250B6CF8331B7EE68FD8';

describe('the password breach check', () => {
  it('hashes the UTF-8 bytes as typed, in upper case', async () => {
    expect(await sha1HexUpper('password')).toBe(`5BAA6${SUFFIX}`);
    expect(await sha1HexUpper(' password')).not.toBe(await sha1HexUpper('password'));
    // "é" is the two bytes C3 A9; blanks alone are a password too.
    expect(await sha1HexUpper('\u00e9')).toBe('BF15BE717AC1B080B4F1C456692825891FF5073D');
    expect(await sha1HexUpper('    ')).toBe('65AEA98C57DCD2A1FFB0D35CA20603CAAF7D9F03');
  });

  it.each([
    [`0000000000000000000000000000000000A:3\n${SUFFIX}:42\r\n`, 42],
    [`${SUFFIX}:42\r`, 42],
    [`${SUFFIX}:42`, 42],
    [`${SUFFIX}:0`, 0],
    [`${SUFFIX}`, 0],
    [`${SUFFIX}: 7 :x`, 7],
    [`${SUFFIX}:12abc`, 12],
    [`${SUFFIX}:none`, 0],
    [`${SUFFIX.toLowerCase()}:42`, null],
    ['', null],
  ])('reads %j as %j', (reply, count) => {
    expect(breachCount(reply, SUFFIX)).toBe(count);
  });
});
