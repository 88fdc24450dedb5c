#!/bin/sh
# wine-run.sh <wine folder> <program.exe> [argument]...: runs a Windows program of the build under
# Wine in the build's own prefix, <wine folder>/prefix, with a home folder beside it, so that nothing
# reaches the user's ~/.wine or $HOME. cmake/WinePrefix.cmake makes the folder.
root=$(realpath -m "$1")
shift
if [ ! -f "$root/prefix/.made" ]; then
  echo "wine-run.sh: no Wine prefix in $root (it is made by the build's wine_prefix target)" >&2
  exit 127
fi
export WINEPREFIX="$root/prefix" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_DATA_HOME="$root/home/.local/share" XDG_CACHE_HOME="$root/home/.cache" WINEDEBUG=-all \
  WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
wine "$@"
status=$?
# A Windows program's own failures are its exit codes; Wine's are told here, as it says nothing
# itself with WINEDEBUG=-all.
if [ $status -ge 126 ]; then echo "wine-run.sh: wine $1 ended with status $status" >&2; fi
exit $status
