#!/bin/bash
# check-reproducible.sh <Linux build> <Windows build>: builds the release files again from a copy of
# the sources in another folder (another name and length), with another umask and time zone and
# later, and compares them with the two builds' own byte for byte: smoothing.exe, the installer,
# the portable zip and the .deb. Run by `make reproducible` and `make test`; SOURCE_DATE_EPOCH is
# the one both are built with. The copy is built without the tests, which the release files never
# see. KEEP=1 keeps the second build for a look.
set -u -o pipefail
# Without it cpack dates the .deb's files by the clock, and no two packs are the same.
[ -n "${SOURCE_DATE_EPOCH:-}" ] ||
  { echo "FAIL: SOURCE_DATE_EPOCH is not set (make reproducible sets it from git)" >&2; exit 1; }
linux=$(realpath "$1") windows=$(realpath "$2")
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/smoothing-rebuilt-elsewhere.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}
version=$(sed -n 's/^project(smoothing VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
arch=$(dpkg --print-architecture)

# The first builds' files as `make windows` and `make package` leave them: brought up to date with
# this date, and the .deb packed with umask 022, as cpack gives the files it writes itself
# (debian-binary, control) the umask's modes.
cmake --build "$windows" -j "$jobs" >/dev/null || { echo "FAIL: make windows" >&2; exit 1; }
(umask 022 && cmake --build "$linux" -j "$jobs" --target package >/dev/null) ||
  { echo "FAIL: make package" >&2; exit 1; }

# Every file git knows of, as a fresh clone would hold them (with what is not committed yet).
copy=$work/src
mkdir -p "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$copy") || { echo "FAIL: cannot copy the sources" >&2; exit 1; }

rebuild() {
  umask 0002
  export TZ=Pacific/Kiritimati
  cmake -S "$copy" -B "$work/w" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-w64-x86_64.cmake" &&
    cmake --build "$work/w" -j "$jobs" &&
    cmake -S "$copy" -B "$work/l" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$work/l" -j "$jobs" && (umask 022 && cmake --build "$work/l" --target package)
}
rebuild >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL: the second build" >&2; exit 1; }

failures=0
for pair in "src/app/smoothing.exe:w/src/app/smoothing.exe" \
  "smoothing-$version-setup.exe:w/smoothing-$version-setup.exe" \
  "smoothing-$version-windows-x64.zip:w/smoothing-$version-windows-x64.zip" \
  "LINUX/smoothing_${version}_$arch.deb:l/smoothing_${version}_$arch.deb"; do
  first=${pair%%:*} second=$work/${pair#*:}
  case $first in LINUX/*) first=$linux/${first#LINUX/} ;; *) first=$windows/$first ;; esac
  if cmp -s "$first" "$second"; then
    echo "same: ${first##*/} ($(sha256sum < "$first" | cut -c1-16))"
  else
    echo "FAIL: ${first##*/} differs when built again elsewhere ($(cmp "$first" "$second" 2>&1 | head -1))" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ]
