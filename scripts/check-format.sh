#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says; prints the files.
# Usage: scripts/check-format.sh [--fix]   (--fix formats them in place instead)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' \
                                     'tests/*.cpp' 'tests/*.h' 'benchmarks/*.cpp' 'benchmarks/*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# Files in batches on every core; each batch names its files that are not formatted.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$(nproc)" sh -c \
  'for file; do clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"; done' -)
if ((${#unformatted[@]} > 0)); then
  echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "C++ formatting: ${#files[@]} files as .clang-format says"
