// The points of a small percentage trace: the newest value at the right edge, 48 values
// spanning the full width. The overview's traces and the scan page's memory trace share it.

const SPAN = 47;

/**
 * Points "x,y" joined by blanks for an SVG polyline of `width` by `height` units; `scale` is
 * the full-scale value, taken as at least 1 so that a zero or negative scale cannot divide by
 * zero. Values above it are drawn at the top. Fewer than two values make no line: the text is
 * empty.
 */
export function sparklinePoints(values: readonly number[], width: number, height: number, scale: number): string {
  const n = values.length;
  if (n < 2) return '';
  const step = width / SPAN;
  const fullScale = Math.max(scale, 1);
  return values
    .map((value, k) => {
      const x = width - step * (n - 1) + step * k;
      const y = height - Math.min(value / fullScale, 1) * (height - 4) - 2;
      return `${x.toFixed(1)},${y.toFixed(1)}`;
    })
    .join(' ');
}
