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
  # A fresh machine may still run package jobs of its own. apt-get fails at once on a lock they
  # hold (update even with DPkg::Lock::Timeout, and install waits under it without a word), so
  # each command is tried again every 5 s while it fails on a lock, for up to 10 minutes in all;
  # any other failure ends the set-up at once.
  lock_deadline=$((SECONDS + 600)) lock_said=""
  apt_get() {
    local errors
    until { errors="$("${sudo_cmd[@]}" apt-get "$@" 2>&1 1>&3)"; } 3>&1; do
      if [[ "$errors" != *"Could not get lock"* ]] || ((SECONDS >= lock_deadline)); then
        echo "$errors" >&2
        return 1
      fi
      if [[ -z "$lock_said" ]]; then
        echo "Waiting for another package job to release apt's locks (up to 10 minutes)"
        lock_said=yes
      fi
      sleep 5
    done
    if [[ -n "$errors" ]]; then echo "$errors" >&2; fi
  }
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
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
