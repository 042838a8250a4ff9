import { describe, expect, it } from 'vitest';
import { barColour, formatGigabytes, hudCells, hudRows } from './hud_cells';
import { baseSnapshot, frames } from './hud_test_fixture';


describe('hudCells', () => {
  it.each([
    ['without frame figures', null, [['CPU', 'GPU', 'TEMP', 'RAM', 'VRAM']]],
    ['without a 1% low', frames(null), [['FPS', 'CPU', 'GPU'], ['TEMP', 'RAM', 'VRAM']]],
    ['with both', frames(88.5), [['FPS', 'DROP', 'CPU', 'GPU'], ['TEMP', 'RAM', 'VRAM']]],
  ])('lays out the cells %s', (_case, fps, labels) => {
    const rows = hudRows(hudCells({ ...baseSnapshot, fps }));
    expect(rows.map((row) => row.map((cell) => cell.label))).toEqual(labels);
  });

  it('writes each value, rounding halves upward, and takes the temperature as its own share', () => {
    const cells = hudCells({ ...baseSnapshot, fps: frames(88.5) });
    expect(cells.map((cell) => [cell.label, cell.value, cell.pct, cell.bar, cell.reserve])).toEqual([
      ['FPS', '144', null, false, 34],
      ['DROP', '89', null, false, 34],
      ['CPU', '42%', 41.5, true, 30],
      ['GPU', '72%', 72, true, 30],
      ['TEMP', '72\u00b0', 72.4, true, 30],
      ['RAM', '12/32G', 37.5, true, 48],
      ['VRAM', '3/8G', (3000 / 8192) * 100, true, 48],
    ]);
  });

  it('dims missing figures and draws no share without a total', () => {
    const cells = hudCells({
      ...baseSnapshot,
      gpu_pct: null,
      gpu_temp_c: null,
      ram_used_mb: 0,
      ram_total_mb: 0,
      vram_used_mb: 700,
      vram_total_mb: null,
    });
    expect(cells.map((cell) => [cell.value, cell.pct])).toEqual([
      ['42%', 41.5],
      ['\u2014', null],
      ['\u2014', null],
      ['0G', null],
      ['1G', null],
    ]);
    expect(hudCells({ ...baseSnapshot, vram_used_mb: null, vram_total_mb: 8192 })[4]).toMatchObject({ value: '\u2014', pct: null });
    expect(hudCells({ ...baseSnapshot, vram_total_mb: 0 })[4].pct).toBeNull();
  });
});

describe('formatGigabytes and barColour', () => {
  it.each([
    [12288, 32768, '12/32G'],
    [700, 0, '1G'],
    [512, null, '1G'],
    [null, 8192, '\u2014'],
  ])('writes %s of %s MiB as %s', (used, total, text) => {
    expect(formatGigabytes(used, total)).toBe(text);
  });

  it.each([
    [85, '#f87171'],
    [105, '#f87171'],
    [84.9, '#fbbf24'],
    [60, '#fbbf24'],
    [59.9, '#34d399'],
    [0, '#34d399'],
  ])('colours %s as %s', (pct, colour) => {
    expect(barColour(pct)).toBe(colour);
  });
});
