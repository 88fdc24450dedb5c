#!/bin/sh
# wine-desktop-run.sh <wine folder> <program.exe> [argument]...: runs a Windows program that shows
# windows, as wine-run.sh does, but on a desktop of its own: a private Xvfb, and a private copy of
# the build's prefix, so that tests side by side never share a wineserver, a foreground window or a
# focus.
set -e
root=$1
shift
if [ ! -f "$root/prefix/.made" ]; then
  echo "wine-desktop-run.sh: no Wine prefix in $root (it is made by the build's wine_prefix target)" >&2
  exit 127
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/smoothing-wine.XXXXXX")
xvfb=
cleanup() {
  WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
# Hard links for the prefix's files, real copies of the registry, which Wine rewrites.
cp -al "$root/prefix" "$scratch/prefix"
for hive in "$scratch/prefix"/*.reg; do cp --remove-destination "$root/prefix/${hive##*/}" "$hive"; done
mkdir -p "$scratch/home"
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
export DISPLAY=":$display" WINEPREFIX="$scratch/prefix" HOME="$scratch/home" \
  XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CACHE_HOME="$scratch/home/.cache" WINEDEBUG=${WINEDEBUG:--all} \
  WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
status=0
wine "$@" || status=$?
exit $status
