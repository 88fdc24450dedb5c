#!/bin/sh
# The one way the build runs Wine: the shell's runs (ctest, test discovery, `make bench`) and the
# C++ harness (tests/wine/wine_prefix.cpp) all come through here, so that the environment, the
# DLL overrides, the prefix's copy and the server are written once. Nothing reaches the user's
# ~/.wine or $HOME.
#
#   wine-run.sh <wine folder> <program.exe> [argument]...
#       runs the program in a private copy of the build's prefix, <wine folder>/prefix, with a
#       server of its own, and removes the copy after
#   wine-run.sh --marked <wine folder> <program.exe> [argument]...
#       the same for a program that marks its entry (tests/windows/entry_mark.cpp): a run that
#       fails before the mark is Wine failing to start it, and is started once more, saying so
#   wine-run.sh --make <wine folder>
#       makes the build's prefix (the wine_prefix target)
#   wine-run.sh --copy <wine folder> <folder>
#       makes <folder>/prefix, a copy of the build's prefix that stays, and <folder>/home
#   wine-run.sh --in <folder> <program.exe> [argument]...
#       runs wine in that copy, as the process itself (exec)
#   wine-run.sh --in <folder> --server <option>...
#       runs the copy's wineserver: -k ends it and what runs in it, -w waits for its end
#   wine-run.sh --environment <folder>
#       prints the variables a run in that copy has, one a line
#
# Each run has a server of its own: programs side by side never meet one that another run's end
# is taking down, which failed them at start without a word.
me=wine-run.sh
# Debian's wineserver; its wrapper in /usr/lib/wine would end every server at once (-p0).
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/x86_64-linux-gnu/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# Wine maps the shared user data at a fixed address in each process it starts; with the address
# space laid out at random, in about one run in 1,500 here one of the run's processes finds
# something there already and ends at once ("failed to map the shared user data"; status 1 and
# no word with WINEDEBUG=-all, when it is the program's own process). A layout without randomness never has it; where setarch may not switch the
# randomness off (some containers forbid it), the marked runs are started once more instead.
fixed_layout=
if setarch -R true 2>/dev/null; then fixed_layout="setarch -R"; fi

# wine_variables <prefix> <home>: the variables every run and the prefix's making have.
wine_variables() {
  echo "WINEPREFIX=$1"
  echo "HOME=$2"
  echo "XDG_CONFIG_HOME=$2/.config"
  echo "XDG_DATA_HOME=$2/.local/share"
  echo "XDG_CACHE_HOME=$2/.cache"
  # Wine says nothing of its own but what SMOOTHING_WINEDEBUG asks for.
  echo "WINEDEBUG=${SMOOTHING_WINEDEBUG:--all}"
  # No menu entries or file associations, and no offer to install .NET or a browser engine.
  echo "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree=d;mshtml=d"
}

use_folder() {
  while IFS= read -r variable; do export "${variable?}"; done <<EOF
$(wine_variables "$1/prefix" "$1/home")
EOF
}

# copy_prefix <wine folder> <folder>: hard links for the prefix's files, real copies of the
# registry, which Wine rewrites.
copy_prefix() {
  if [ ! -f "$1/prefix/.made" ]; then
    echo "$me: no Wine prefix in $1 (it is made by the build's wine_prefix target)" >&2
    return 127
  fi
  cp -al "$1/prefix" "$2/prefix" || return 127
  for hive in "$2/prefix"/*.reg; do
    cp --remove-destination "$1/prefix/${hive##*/}" "$hive" || return 127
  done
  mkdir -p "$2/home"
}

end_server() {
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
}

windows_path() { echo "Z:$1" | tr / '\\'; }

# run_once <wine folder> <mark> <program> [argument]...: one run in a copy of its own, its status
# left in $status; with a mark, the program is told where to make it, and $entered says whether
# it did.
run_once() {
  root=$1 mark=$2
  shift 2
  entered=no
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/smoothing-wine.XXXXXX") || { status=127; return; }
  copy_prefix "$root" "$scratch" || { status=127; rm -rf "$scratch"; return; }
  (
    use_folder "$scratch"
    [ -z "$mark" ] || export SMOOTHING_ENTRY_MARK="$(windows_path "$scratch/entered")"
    $fixed_layout wine "$@"
    status=$?
    end_server
    exit $status
  )
  status=$?
  [ -e "$scratch/entered" ] && entered=yes
  rm -rf "$scratch"
}

case "$1" in
  --make)
    set -e
    root=$(realpath -m "$2")
    new="$root/prefix.new"
    rm -rf "$new" "$root/prefix" "$root/home"
    mkdir -p "$root/home"
    use_folder "$root"
    export WINEPREFIX="$new"
    # Nothing the set-up might show should reach a display.
    unset DISPLAY WAYLAND_DISPLAY
    $fixed_layout wine wineboot --init
    "$wineserver" -w
    # Debian's Wine never reads its own fonts where the package puts them (the system font would
    # be DejaVu); Wine draws the frames itself (Decorated=N), so that a window's outer rectangle
    # is the one the program asks for.
    cp /usr/share/wine/fonts/* "$new/drive_c/windows/Fonts/"
    printf '%s\n' REGEDIT4 '' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Decorated"="N"' \
      > "$root/settings.reg"
    $fixed_layout wine regedit /S "$(windows_path "$root/settings.reg")"
    # The registry reaches its files only when the server ends; copies of the prefix need them.
    "$wineserver" -w
    touch "$new/.made"
    mv "$new" "$root/prefix"
    ;;
  --copy)
    copy_prefix "$(realpath -m "$2")" "$(realpath -m "$3")"
    ;;
  --in)
    use_folder "$(realpath -m "$2")"
    shift 2
    if [ "$1" = --server ]; then
      shift
      exec "$wineserver" "$@"
    fi
    exec $fixed_layout wine "$@"
    ;;
  --environment)
    wine_variables "$(realpath -m "$2")/prefix" "$(realpath -m "$2")/home"
    ;;
  --marked)
    root=$(realpath -m "$2")
    shift 2
    run_once "$root" yes "$@"
    if [ $status -ne 0 ] && [ $entered = no ]; then
      echo "$me: Wine ended with status $status before ${1##*/} reached its entry," \
        "Wine's own failure to start it; starting it once more" >&2
      run_once "$root" yes "$@"
      [ $status -eq 0 ] || [ $entered = yes ] ||
        echo "$me: ${1##*/} did not reach its entry a second time" >&2
    fi
    [ $status -eq 0 ] || echo "$me: wine $1 ended with status $status" >&2
    exit $status
    ;;
  *)
    root=$(realpath -m "$1")
    shift
    run_once "$root" "" "$@"
    # Wine says nothing of its own failures with WINEDEBUG=-all: the status at least is told.
    [ $status -eq 0 ] || echo "$me: wine $1 ended with status $status" >&2
    exit $status
    ;;
esac
