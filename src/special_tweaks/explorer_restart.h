// Restarting Explorer, so that a change to the shell takes effect at once.
#pragma once

namespace zintrel {

// Ends every Explorer process ("taskkill /f /im explorer.exe", waited for, its exit code not
// looked at, so that Explorer starts again when none was running) and starts explorer.exe from
// the Windows folder without waiting for it. When taskkill cannot be started at all, Explorer is
// left alone. Never fails towards its caller.
void restart_explorer();

}  // namespace zintrel
