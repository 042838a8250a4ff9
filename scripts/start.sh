#!/usr/bin/env bash
# Installs what is missing, builds the Linux build and starts Zintrel.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" linux
exec "$root/build/linux/bin/zintrel" "$@"
