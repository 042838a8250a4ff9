// Rows as the back end sends them, for the tests of this page.
import type { StartupItem } from './startup_items';

/** An enabled per-user Run entry named `name`, with `fields` over it. */
export function startupItem(name: string, fields: Partial<StartupItem> = {}): StartupItem {
  return {
    name,
    command: `C:\\Apps\\${name}.exe`,
    scope: 'HKCU',
    location: 'run',
    enabled: true,
    requires_admin: false,
    orphaned: false,
    ...fields,
  };
}
