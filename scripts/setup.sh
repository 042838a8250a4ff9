#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those, so a warm machine starts fast.
# Usage: scripts/setup.sh [--windows]   (--windows adds the cross compiler, Wine and the cross
#                                        build's libraries, scripts/windows-deps.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/packages.sh"

wanted=("${ZINTREL_BUILD_PACKAGES[@]}")
if [[ "${1:-}" == "--windows" ]]; then wanted+=("${ZINTREL_WINDOWS_PACKAGES[@]}"); fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The front end's node modules, from its lock file: installed when missing or when the lock
# file changed since the last install. Node 20.19 or later must be on the machine already
# (Debian's own nodejs is older and is not installed over it).
frontend="$here/../frontend"
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)' 2>/dev/null; then
  echo "setup: the front end needs Node.js 20.19 or later on the PATH" >&2
  exit 1
fi
lock_sum="$(sha256sum "$frontend/package-lock.json" | cut -d' ' -f1)"
if [[ "$(cat "$frontend/node_modules/.zintrel-lock-sum" 2>/dev/null)" != "$lock_sum" ]]; then
  echo "Installing the front end's node modules"
  (cd "$frontend" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_sum" > "$frontend/node_modules/.zintrel-lock-sum"
fi

if [[ "${1:-}" == "--windows" ]]; then "$here/windows-deps.sh"; fi
