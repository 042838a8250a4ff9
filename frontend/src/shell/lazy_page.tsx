// A page whose module is a chunk of its own: fetched the first time the page is shown (or
// preloaded before the first render), then kept, so each chunk is requested once per window.
import { use, type ComponentType } from 'react';

/** A promise that says it has settled, which `use` reads to render without waiting. */
type Settled<T> = Promise<T> & { status?: 'fulfilled'; value?: T };

export interface LazyPage<P> {
  (props: P): React.ReactNode;
  /** Starts fetching the page's chunk, once; resolves when it can render without waiting. */
  preload: () => Promise<unknown>;
}

export function lazyPage<P extends object>(load: () => Promise<ComponentType<P>>): LazyPage<P> {
  let module: Promise<ComponentType<P>> | undefined;
  const fetchModule = () => {
    if (!module) {
      const started: Settled<ComponentType<P>> = load();
      module = started;
      started.then(
        (component) => {
          started.status = 'fulfilled';
          started.value = component;
        },
        // A failed fetch is tried again the next time the page is shown.
        () => (module = undefined),
      );
    }
    return module;
  };
  function Page(props: P) {
    const Component = use(fetchModule());
    return <Component {...props} />;
  }
  return Object.assign(Page, { preload: fetchModule });
}
