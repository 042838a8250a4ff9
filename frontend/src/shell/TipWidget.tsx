// The tip widget at the foot of the sidebar: a row that unfolds into a coffee count and the
// button that asks the account service for a tip page of that many coffees.
import { useState } from 'react';
import type { UiTexts } from '../i18n';

export interface TipWidgetProps {
  s: UiTexts;
  onTip: (quantity: number) => void;
}

export const MAX_COFFEES = 10;

export function TipWidget({ s, onTip }: TipWidgetProps) {
  const [open, setOpen] = useState(false);
  const [quantity, setQuantity] = useState(1);
  return (
    <div className="tip-widget" data-open={open}>
      <button type="button" className="tip-row" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="tip-cup" aria-hidden="true">
          ☕
        </span>
        <span className="tip-label">{s.coffee.nav}</span>
        <svg className="tip-chevron" width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true">
          <path d="M6 9l6 6 6-6" />
        </svg>
      </button>
      <div className="tip-area" inert={!open} aria-hidden={!open}>
        <div className="tip-content">
          <div className="tip-quantity">
            <button type="button" className="tip-step" aria-label={s.coffee.fewer} disabled={!open || quantity <= 1} onClick={() => setQuantity((count) => Math.max(1, count - 1))}>
              −
            </button>
            <span key={quantity} className="tip-count" aria-live="polite">
              {quantity} ☕
            </span>
            <button type="button" className="tip-step" aria-label={s.coffee.more} disabled={!open || quantity >= MAX_COFFEES} onClick={() => setQuantity((count) => Math.min(MAX_COFFEES, count + 1))}>
              +
            </button>
          </div>
          <button type="button" className="tip-cta" disabled={!open} onClick={() => onTip(quantity)}>
            {s.coffee.cta}
          </button>
        </div>
      </div>
    </div>
  );
}
