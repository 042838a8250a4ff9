#!/bin/sh
# Runs a command of the Windows build's tests (a test program under Wine, or wineboot) on a
# virtual display of its own, which Wine needs for top-level windows, the notification area and
# dialogs. It then waits for the prefix's Wine session to end, so that the next run starts its
# desktop process on its own display instead of meeting one whose display is going away.
# Usage: cmake/run_on_display.sh <program> [arguments...]
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  sh -c '"$@"; status=$?; timeout 60 wineserver -w || wineserver -k; exit $status' run "$@"
