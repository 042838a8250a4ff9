import { describe, expect, it } from 'vitest';
import { exactJsonText, parseExactJson, parseExactJsonByHand } from './exact_json';

describe("exact JSON", () => {
  it("reads like JSON.parse, integers beyond 2^53 as bigints", () => {
    const texts = [
      '{"a":[1,-2.5,1e3,true,false,null,"x\\"\\u00e9\\\\"],"b":{},"c":[]}',
      ' [ 9007199254740991 , -9007199254740991 , 0.1 , "18446744073709551615" ] ',
      '{"__proto__":1,"k":{"n":-0}}',
    ];
    for (const text of texts) expect(parseExactJson(text)).toEqual(JSON.parse(text));
    expect(parseExactJson('[9007199254740992,18446744073709551615,-9007199254740993,1.0e20]'))
      .toEqual([9007199254740992n, 18446744073709551615n, -9007199254740993n, 1e20]);
  });

  it("gives the same value through JSON.parse as by hand", () => {
    // A duplicate scan's reply over a few thousand files: sizes up to 15 digits, no longer run.
    const groups = Array.from({ length: 1500 }, (_, group) => ({
      size: group * 7_919_000_003 + 1,
      paths: Array.from({ length: 2 + (group % 3) }, (_, copy) =>
        `C:\\Users\\ana\\Pictures\\${2000 + (group % 25)}\\IMG_${group} (${copy}) é.jpg`),
    }));
    const large = JSON.stringify(groups);
    const replies = [
      large,
      '{"pid":7,"mask":9007199254740993,"die":[1,2.5e300]}',
      '[{"size":12,"paths":["D:\\\\1234567890123456.bin"]}]',
    ];
    for (const text of replies) expect(parseExactJson(text), text).toEqual(parseExactJsonByHand(text));
    expect(parseExactJson(large)).toEqual(groups);
    expect(parseExactJson(replies[1])).toEqual({ pid: 7, mask: 9007199254740993n, die: [1, 2.5e300] });
    expect(parseExactJson(replies[2])).toEqual(JSON.parse(replies[2]));
  });

  it("reads an integer beyond 2^53 by hand wherever it stands", () => {
    // At every place among 16, right after a run of 15 digits.
    for (let pad = 0; pad < 32; pad++) {
      const text = `[${" ".repeat(pad)}123456789012345,9007199254740993]`;
      expect(parseExactJson(text), text).toEqual([123456789012345, 9007199254740993n]);
    }
  });

  it("refuses what JSON.parse refuses", () => {
    for (const text of ["", "[1,]", "{\"a\" 1}", "01", "[1] x", "\"open", "tru", "{'a':1}"]) {
      expect(() => parseExactJson(text), text).toThrow(SyntaxError);
    }
  });

  it("writes like JSON.stringify, bigints as their digits", () => {
    const values: unknown[] = [
      { a: [1, "é\"", null, undefined, () => 1], b: undefined, c: { d: NaN }, e: new Date(0) },
      "text",
      [undefined],
    ];
    for (const value of values) expect(exactJsonText(value)).toBe(JSON.stringify(value));
    expect(exactJsonText(undefined)).toBeUndefined();
    expect(exactJsonText({ pid: 7, mask: 18446744073709551615n, name: "\u0000 0 \u0000" })).toBe(
      '{"pid":7,"mask":18446744073709551615,"name":"\\u0000 0 \\u0000"}',
    );
  });
});
