#!/usr/bin/env bash
# Installs what is missing, builds the Linux build and starts Zintrel.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" linux
# Without a display (a server, a container) the window opens on a virtual one.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/linux/bin/zintrel" "$@"
fi
exec "$root/build/linux/bin/zintrel" "$@"
