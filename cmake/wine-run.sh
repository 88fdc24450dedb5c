#!/bin/sh
# wine-run.sh <wine folder> <program.exe> [argument]...: runs a Windows program of the build under
# Wine in the build's own prefix, <wine folder>/prefix, with a home folder beside it, so that nothing
# reaches the user's ~/.wine or $HOME; tools/make-wine-prefix.sh makes the folder.
root=$(realpath -m "$1")
shift
if [ ! -f "$root/prefix/.made" ]; then
  echo "wine-run.sh: no Wine prefix in $root (it is made by the build's wine_prefix target)" >&2
  exit 127
fi
export WINEPREFIX="$root/prefix" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_DATA_HOME="$root/home/.local/share" XDG_CACHE_HOME="$root/home/.cache" \
  WINEDEBUG="${SMOOTHING_WINEDEBUG:--all}" WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# Debian's wineserver ends as soon as its last program does, so that a program started just then
# can meet it going away and fail without a word; the build's server waits a few seconds for the
# next one instead.
for server in /usr/lib/wine/wineserver64 /usr/lib/x86_64-linux-gnu/wine/wineserver64 \
  /usr/lib/wine/wineserver; do
  if [ -x "$server" ] && [ "$(head -c 2 "$server")" != "#!" ]; then
    export WINESERVER="$server"
    break
  fi
done
wine "$@"
status=$?
# Wine says nothing of its own failures with WINEDEBUG=-all: the status at least is told.
if [ $status -ne 0 ]; then echo "wine-run.sh: wine $1 ended with status $status" >&2; fi
exit $status
