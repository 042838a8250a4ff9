// A labelled block whose detail shows on demand. The open state belongs to the element
// itself (a native disclosure), so it survives the caller's re-renders.
import type { ReactNode } from 'react';

export interface DetailsToggleProps {
  label: string;
  children: ReactNode;
  className?: string;
}

export function DetailsToggle({ label, children, className = '' }: DetailsToggleProps) {
  return (
    <details className={`tool-details ${className}`.trim()}>
      <summary>
        {label}{' '}
        <span className="tool-details-chevron" aria-hidden="true">
          ⌄
        </span>
      </summary>
      <div className="tool-details-content">{children}</div>
    </details>
  );
}
