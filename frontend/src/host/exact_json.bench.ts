// Reading a large reply (a duplicate scan over about 4,500 files) through parseExactJson, beside
// JSON.parse and the by-hand reader it falls back on. Not part of the test command:
// `npx vitest bench --run src/host/exact_json.bench.ts` prints how many times faster the fastest
// reader is than each of the other two.
import { bench, describe } from 'vitest';
import { parseExactJson, parseExactJsonByHand } from './exact_json';

const reply = JSON.stringify(
  Array.from({ length: 1500 }, (_, group) => ({
    size: group * 7_919_000_003 + 1,
    paths: Array.from(
      { length: 2 + (group % 3) },
      (_, copy) => `C:\\Users\\ana\\Pictures\\${2000 + (group % 25)}\\IMG_${group} (${copy}).jpg`,
    ),
  })),
);

// Long runs, each after a warm-up of its own: a short run of the first reader pays for warming
// the engine up and reads as much slower.
const runs = { time: 3000, warmupTime: 1000 };

describe(`a duplicate scan's reply of ${reply.length} characters`, () => {
  bench("JSON.parse", () => void JSON.parse(reply), runs);
  bench("parseExactJson", () => void parseExactJson(reply), runs);
  bench("parseExactJsonByHand", () => void parseExactJsonByHand(reply), runs);
});
