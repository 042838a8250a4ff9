// The points of a small percentage trace: the newest value at the right edge, 48 values
// spanning the full width.

const SPAN = 47;

/**
 * Points "x,y" joined by blanks for an SVG polyline of `width` by `height` units; `scale` is
 * the full-scale value. Values above it are drawn at the top.
 */
export function sparklinePoints(values: readonly number[], width: number, height: number, scale: number): string {
  const step = width / SPAN;
  const n = values.length;
  return values
    .map((value, k) => {
      const x = width - step * (n - 1) + step * k;
      const y = height - Math.min(value / scale, 1) * (height - 4) - 2;
      return `${x.toFixed(1)},${y.toFixed(1)}`;
    })
    .join(' ');
}
