#!/bin/sh
# make-wine-prefix.sh <wine folder>: the Wine prefix the Windows build's tests run in,
# <wine folder>/prefix, with a home folder of its own beside it. Wine's own fonts are copied into
# C:\windows\Fonts, as Debian's Wine never reads them where the package puts them (the system font
# would be DejaVu); Wine draws the window frames itself (Decorated=N), so that a window's outer
# rectangle is the one the program asks for; no menu entries or associations are written.
set -e
root=$(realpath -m "$1")
new="$root/prefix.new"
rm -rf "$new" "$root/prefix"
mkdir -p "$root/home"
export WINEPREFIX="$new" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
  XDG_DATA_HOME="$root/home/.local/share" XDG_CACHE_HOME="$root/home/.cache" WINEDEBUG=-all \
  WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# Nothing the set-up might show should reach a display.
unset DISPLAY WAYLAND_DISPLAY
wineserver=
for candidate in /usr/lib/wine/wineserver /usr/lib/wine/wineserver64 \
  /usr/lib/x86_64-linux-gnu/wine/wineserver "$(command -v wineserver || true)"; do
  if [ -x "$candidate" ]; then wineserver=$candidate; break; fi
done
[ -n "$wineserver" ] || { echo "make-wine-prefix.sh: no wineserver found" >&2; exit 1; }

wine wineboot --init
"$wineserver" -w
cp /usr/share/wine/fonts/* "$new/drive_c/windows/Fonts/"
cat > "$root/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winemenubuilder.exe"=""
"mscoree"=""
"mshtml"=""
REG
wine regedit /S "Z:$(echo "$root/settings.reg" | tr / '\\')"
# The registry reaches its files only when the server ends; copies of the prefix need them there.
"$wineserver" -w
touch "$new/.made"
mv "$new" "$root/prefix"
