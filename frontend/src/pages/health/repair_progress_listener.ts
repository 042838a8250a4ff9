// The repair progress listener belongs to the document, not to the panel, so progress is
// gathered whichever page is shown. The shell starts it once, with the main script; it is
// never removed.
import { listen } from '../../host';
import { handleRepairProgress, type RepairProgress } from './repair_job_store';

export function startRepairProgressListener(): void {
  void listen<RepairProgress>('system-repair-progress', handleRepairProgress).catch(() => undefined);
}
