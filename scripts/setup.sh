#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those, so a warm machine starts fast.
# Usage: scripts/setup.sh [--windows]   (--windows adds the cross compiler and Wine)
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
if ((${#missing[@]} == 0)); then exit 0; fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
