// The file dialogs' choice of profile files.
import type { FileFilter } from '../../api/desktop';

export const PROFILE_FILE_FILTERS: FileFilter[] = [{ name: 'Zintrel profile', extensions: ['json'] }];
