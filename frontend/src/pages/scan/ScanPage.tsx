// The `scan` page. Its sections are not built yet: the shell shows the page's frame and
// title around this empty body.
import type { PageProps } from '../../shell/types';

export function ScanPage(_props: PageProps) {
  return <div className="page-sections" data-page-body="scan" />;
}
