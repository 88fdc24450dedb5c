#!/bin/sh
# wine-run.sh <wine folder> <program.exe> [argument]...: runs a Windows program of the build under
# Wine in a private copy of the build's prefix, <wine folder>/prefix (tools/make-wine-prefix.sh
# makes it), with a home folder of its own, so that nothing reaches the user's ~/.wine or $HOME.
# Each run has its own server: programs side by side never meet one that another run's end is
# taking down, which failed them at start without a word.
root=$(realpath -m "$1")
shift
if [ ! -f "$root/prefix/.made" ]; then
  echo "wine-run.sh: no Wine prefix in $root (it is made by the build's wine_prefix target)" >&2
  exit 127
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/smoothing-wine.XXXXXX") || exit 127
# Hard links for the prefix's files, real copies of the registry, which Wine rewrites.
cp -al "$root/prefix" "$scratch/prefix" || exit 127
for hive in "$scratch/prefix"/*.reg; do
  cp --remove-destination "$root/prefix/${hive##*/}" "$hive" || exit 127
done
mkdir -p "$scratch/home"
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
  XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache" \
  WINEDEBUG="${SMOOTHING_WINEDEBUG:--all}" WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
server=wineserver
for candidate in /usr/lib/wine/wineserver64 /usr/lib/x86_64-linux-gnu/wine/wineserver64 \
  /usr/lib/wine/wineserver; do
  if [ -x "$candidate" ]; then server=$candidate; break; fi
done
wine "$@"
status=$?
# Wine says nothing of its own failures with WINEDEBUG=-all: the status at least is told.
if [ $status -ne 0 ]; then echo "wine-run.sh: wine $1 ended with status $status" >&2; fi
"$server" -k 2>/dev/null
"$server" -w 2>/dev/null
rm -rf "$scratch"
exit $status
