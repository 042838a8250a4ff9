// The boost dial's geometry: a 160 × 160 surface centred at (80, 80), y pointing down, 0° straight
// up and angles growing clockwise. A position v (0 to 1) lies at 140° + 260° × v, so the scale
// runs from the lower right through the bottom, the left and the top to the upper right.

export interface Point {
  x: number;
  y: number;
}

/** The angle of position `v`, in degrees. */
export const dialAngle = (v: number) => 140 + 260 * v;

const round2 = (value: number) => Math.round(value * 100) / 100;

/** The point at angle `theta` (degrees) and radius `r`, to two decimals. */
export function dialPoint(theta: number, r: number): Point {
  const radians = ((theta - 90) * Math.PI) / 180;
  return { x: round2(80 + r * Math.cos(radians)), y: round2(80 + r * Math.sin(radians)) };
}

/** An SVG path of the arc from position `a` to `b` at radius `r`, drawn clockwise. */
export function dialArc(a: number, b: number, r: number): string {
  const from = dialPoint(dialAngle(a), r);
  const to = dialPoint(dialAngle(b), r);
  const large = dialAngle(b) - dialAngle(a) > 180 ? 1 : 0;
  return `M ${from.x} ${from.y} A ${r} ${r} 0 ${large} 1 ${to.x} ${to.y}`;
}

/** The needle's four corners: tip, side, tail, side. */
export function needlePoints(v: number): Point[] {
  const theta = dialAngle(v);
  return [dialPoint(theta, 48), dialPoint(theta + 90, 3), dialPoint(theta + 180, 13), dialPoint(theta - 90, 3)];
}
