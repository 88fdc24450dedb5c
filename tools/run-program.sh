#!/bin/sh
# Starts the built program: in the foreground on the user's display when there is a usable one,
# otherwise on a private display, where it is driven once and photographed.
#
#   tools/run-program.sh <build folder>
set -e
build=${1:-build}
program=$build/src/app/smoothing

if [ -n "$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$program"
fi
exec "$build/tools/headless_run" "$program" "$build/screenshots"
