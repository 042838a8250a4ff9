#!/usr/bin/env bash
# Configures (once) and builds one of the two builds.
# Usage: scripts/build.sh linux|windows [build type]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?linux or windows}"
build_type="${2:-Develop}"

case "$target" in
  linux) dir="$root/build/linux"; extra=() ;;
  windows) dir="$root/build/windows"; extra=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake") ;;
  *) echo "unknown build: $target" >&2; exit 2 ;;
esac

if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${extra[@]}"
fi
cmake --build "$dir" --parallel "$(nproc)"
