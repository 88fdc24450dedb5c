#!/bin/sh
# wine-desktop-run.sh [--marked] <wine folder> <program.exe> [argument]...: runs a Windows program
# that shows windows as wine-run.sh runs any, on a private Xvfb of its own, so that tests side by
# side never share a display, a foreground window or a focus.
set -e
scratch=$(mktemp -d "${TMPDIR:-/tmp}/smoothing-xvfb.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
# Xvfb writes the display's number once it takes connections; the read waits for that, or for its
# end should it fail.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
read -r display < "$scratch/display" || true
if [ -z "$display" ]; then
  echo "wine-desktop-run.sh: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
status=0
DISPLAY=":$display" "$(dirname "$0")/wine-run.sh" "$@" || status=$?
exit $status
