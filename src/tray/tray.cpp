#include "tray/tray.h"

namespace zintrel {

// Stand-ins until the icon, background mode and the game-session watcher are built: start-up
// goes ahead without them and every window closes as usual.
Status run_setup_hook(host::AppHandle&) { return Ok(); }

void hide_main_window_on_close(host::Window&, host::WindowEvent&) {}

}  // namespace zintrel
