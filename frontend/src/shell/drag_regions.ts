// The window has no system frame, so the page moves it: a primary press on an element
// marked `data-drag-region` starts moving the window, and the second press of a double
// click toggles maximise. Only the marked element itself counts, never an unmarked child
// or anything clickable.
import { windowOperation } from '../api/desktop';

export const DRAG_REGION_ATTR = 'data-drag-region';

const CLICKABLE = 'button, a, input, select, textarea, summary, [role="button"], [role="switch"]';

export function isDragPress(event: MouseEvent): boolean {
  const target = event.target;
  return (
    event.button === 0 &&
    target instanceof Element &&
    target.hasAttribute(DRAG_REGION_ATTR) &&
    !target.matches(CLICKABLE)
  );
}

function onMouseDown(event: MouseEvent): void {
  if (!isDragPress(event)) return;
  event.preventDefault();
  const operation = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
  // Failures stay in the console: nothing on screen changes for a refused move.
  void windowOperation(operation);
}

/** Installs the handler on the document; returns the function that removes it. */
export function installDragRegions(target: Document = document): () => void {
  target.addEventListener('mousedown', onMouseDown);
  return () => target.removeEventListener('mousedown', onMouseDown);
}
