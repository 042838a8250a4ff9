#!/usr/bin/env bash
# Installs what is missing, builds both builds and runs every test suite: the Linux build
# natively, the Windows build under Wine. Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
source "$root/scripts/packages.sh"

# Each stage's time, printed when it ends, and the whole run's at the end.
stage_name="" stage_start=0 run_start=$SECONDS
stage() {
  if [[ -n "$stage_name" ]]; then echo "== $stage_name: done in $((SECONDS - stage_start)) s"; fi
  stage_name="$1" stage_start=$SECONDS
  if [[ -n "$stage_name" ]]; then echo "== $stage_name"; fi
}

stage "Set-up: packages, node modules, the Windows build's libraries"
"$root/scripts/setup.sh" --windows

status=0
stage "Tracked files: no package archive's address"
"$root/scripts/check-archive-addresses.sh" || status=1

stage "C++ formatting"
"$root/scripts/check-format.sh" || status=1

stage "Linux build"
"$root/scripts/build.sh" linux
# Built so that they cannot rot unseen; they measure the machine, so they are never run here.
stage "Linux build: benchmarks"
cmake --build "$root/build/linux" --target benchmarks --parallel "$jobs" || status=1
stage "Windows build"
"$root/scripts/build.sh" windows

stage "Linux build: tests"
ctest --test-dir "$root/build/linux" --output-on-failure --parallel "$jobs" || status=1

if zintrel_runs_windows_programs; then
  stage "Windows build: tests under Wine"
  (
    unset DISPLAY WAYLAND_DISPLAY
    # Wine's "runas" launch now and then fails with an internal error under load; a suite that
    # fails is run once more before it counts as failed.
    ctest --test-dir "$root/build/windows" --output-on-failure --parallel "$jobs" --repeat until-pass:2
  ) || status=1
  # Wine leaves its server running for a few seconds; do not let it outlive the run.
  for prefix in wineprefix wineprefix-display; do
    WINEPREFIX="$root/build/windows/$prefix" wineserver -k 2>/dev/null || true
  done
else
  stage ""
  echo "== Windows build: tests skipped: this $(uname -m) machine cannot run x86-64 Windows programs under Wine"
fi

stage "Front end: type check"
(cd "$root/frontend" && npm run --silent check) || status=1

stage "Front end: lint"
(cd "$root/frontend" && npm run --silent lint) || status=1

stage "Front end: unit tests"
(cd "$root/frontend" && timeout 600 npm run --silent test) || status=1

stage "Front end: browser tests"
# Each test bounds itself; the outer limit only catches a browser that never starts.
(cd "$root/frontend" && ZINTREL_BROWSER_HOST="$root/build/linux/bin/zintrel_browser_host" \
  timeout 1200 npm run --silent e2e) || status=1
stage ""
echo "== The whole run: $((SECONDS - run_start)) s"

exit "$status"
