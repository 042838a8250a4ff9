import { describe, expect, it } from 'vitest';
import { DRAG_REGION_ATTR, isDragPress } from './drag_regions';

function press(target: Element, button = 0): MouseEvent {
  const event = new MouseEvent('mousedown', { button, bubbles: true });
  Object.defineProperty(event, 'target', { value: target });
  return event;
}

describe('drag regions', () => {
  const region = document.createElement('div');
  region.setAttribute(DRAG_REGION_ATTR, 'self');
  const child = document.createElement('span');
  region.appendChild(child);
  const markedButton = document.createElement('button');
  markedButton.setAttribute(DRAG_REGION_ATTR, 'self');

  it.each([
    ['the marked element', region, 0, true],
    ['an unmarked child of it', child, 0, false],
    ['a marked button', markedButton, 0, false],
    ['the marked element with the secondary button', region, 2, false],
  ])('%s moves the window: %s', (_label, target, button, expected) => {
    expect(isDragPress(press(target, button))).toBe(expected);
  });
});
