// Loaded with the main script: the repair progress listener belongs to the document, not to
// the panel, so progress is gathered whichever page is shown. It is never removed.
import { listen } from '../../host';
import { handleRepairProgress, type RepairProgress } from './repair_job_store';

void listen<RepairProgress>('system-repair-progress', handleRepairProgress).catch(() => undefined);
