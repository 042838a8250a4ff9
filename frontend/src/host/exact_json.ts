// JSON as the back end writes it, read and written without losing integers: a JavaScript number
// holds integers exactly only up to 2^53, so an integer beyond that range (an affinity mask with
// a processor from 53 up) is read as a bigint, and a bigint is written as its exact digits. Every
// other value reads and writes as with JSON.parse and JSON.stringify.

// Parses `text`; throws a SyntaxError as JSON.parse does for text that is not JSON. A double holds
// every integer below 2^53 exactly, and 2^53 has 16 digits: a text without a run of 16 digits
// holds no integer beyond that range and goes to JSON.parse, which gives the same value faster.
export function parseExactJson(text: string): unknown {
  return hasSixteenDigitRun(text) ? parseExactJsonByHand(text) : JSON.parse(text);
}

// Whether `text` holds 16 ASCII digits in a row. Such a run covers one of every 16 places, so
// only those are looked at, and the run around a digit found there is measured; a regular
// expression, reading every character, costs nearly as much as JSON.parse itself.
function hasSixteenDigitRun(text: string): boolean {
  const isDigit = (at: number) => {
    const code = text.charCodeAt(at);
    return code >= 48 && code <= 57;
  };
  for (let at = 15; at < text.length; at += 16) {
    if (!isDigit(at)) continue;
    let start = at;
    while (start > 0 && isDigit(start - 1)) start--;
    let end = at;
    while (end + 1 < text.length && isDigit(end + 1)) end++;
    if (end - start >= 15) return true;
    // A later run starts after end + 1, so one of every 16 places from here still meets it.
    at = end;
  }
  return false;
}

// The same reading of every text, value by value, each integer beyond 2^53 as a bigint.
export function parseExactJsonByHand(text: string): unknown {
  let at = 0;

  const fail = (): never => {
    throw new SyntaxError(`unexpected JSON at position ${at}`);
  };
  const skipSpace = () => {
    while (at < text.length && " \t\n\r".includes(text[at])) at++;
  };
  const expect = (literal: string) => {
    if (!text.startsWith(literal, at)) fail();
    at += literal.length;
  };

  const readString = (): string => {
    const start = at;
    expect('"');
    for (;;) {
      if (at >= text.length) fail();
      const c = text[at++];
      if (c === '"') break;
      if (c === "\\") at++;
    }
    // The string's own escapes are JSON.parse's to read.
    return JSON.parse(text.slice(start, at)) as string;
  };

  const readNumber = (): number | bigint => {
    const match = /^-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/.exec(text.slice(at));
    if (!match) return fail();
    at += match[0].length;
    const value = Number(match[0]);
    const integer = match[2] === undefined && match[3] === undefined;
    return integer && !Number.isSafeInteger(value) ? BigInt(match[0]) : value;
  };

  const readValue = (): unknown => {
    skipSpace();
    const c = text[at];
    if (c === "{") {
      at++;
      const object: Record<string, unknown> = {};
      skipSpace();
      if (text[at] === "}") {
        at++;
        return object;
      }
      for (;;) {
        skipSpace();
        const key = readString();
        skipSpace();
        expect(":");
        Object.defineProperty(object, key, {
          value: readValue(),
          enumerable: true,
          writable: true,
          configurable: true,
        });
        skipSpace();
        if (text[at] === ",") {
          at++;
          continue;
        }
        expect("}");
        return object;
      }
    }
    if (c === "[") {
      at++;
      const array: unknown[] = [];
      skipSpace();
      if (text[at] === "]") {
        at++;
        return array;
      }
      for (;;) {
        array.push(readValue());
        skipSpace();
        if (text[at] === ",") {
          at++;
          continue;
        }
        expect("]");
        return array;
      }
    }
    if (c === '"') return readString();
    if (c === "t") return expect("true"), true;
    if (c === "f") return expect("false"), false;
    if (c === "n") return expect("null"), null;
    return readNumber();
  };

  const value = readValue();
  skipSpace();
  if (at !== text.length) fail();
  return value;
}

// Writes `value` as JSON.stringify does, each bigint as its decimal digits; undefined for a value
// JSON.stringify leaves out (undefined, a function).
export function exactJsonText(value: unknown): string | undefined {
  if (typeof value === "bigint") return value.toString();
  if (value === null || typeof value !== "object") return JSON.stringify(value);
  const withJson = value as { toJSON?: () => unknown };
  if (typeof withJson.toJSON === "function") return exactJsonText(withJson.toJSON());
  if (Array.isArray(value)) {
    return `[${value.map((item: unknown) => exactJsonText(item) ?? "null").join(",")}]`;
  }
  const members: string[] = [];
  for (const [key, item] of Object.entries(value)) {
    const written = exactJsonText(item);
    if (written !== undefined) members.push(`${JSON.stringify(key)}:${written}`);
  }
  return `{${members.join(",")}}`;
}
