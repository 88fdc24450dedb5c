#!/bin/sh
# release.sh <makensis> <icon.ico> <smoothing.exe> <version> <out folder> [<certificate> <key>]:
# the Windows release files from the linked program, into <out folder>:
#   smoothing-<version>-setup.exe        the installer (installer.nsi), holding uninstall.exe
#                                         (uninstaller.nsi)
#   smoothing-<version>-windows-x64.zip  the portable zip: smoothing.exe, LICENSE.txt, README.txt
# Given a certificate and its key (PEM files), the .exe, the uninstaller and the installer are
# signed (osslsigncode), each before it is packed into the next. The same inputs give the same bytes:
# the times in the zip and the signatures are SOURCE_DATE_EPOCH's (1980-01-01 when it is not set),
# the zip's order, names and modes are fixed, and NSIS keeps no file time.
set -eu
makensis=$1 icon=$(realpath "$2") program=$3 version=$4 out=$(realpath -m "$5") certificate=${6:-} key=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
epoch=${SOURCE_DATE_EPOCH:-315532800}
setup=$out/smoothing-$version-setup.exe zip=$out/smoothing-$version-windows-x64.zip
work=$out/release.tmp
rm -rf "$work"
mkdir -p "$work/zip"

sign() {
  [ -n "$certificate" ] || return 0
  osslsigncode sign -certs "$certificate" -key "$key" -n smoothing -h sha256 -time "$epoch" \
    -in "$1" -out "$1.signed" >/dev/null
  mv "$1.signed" "$1"
}

# makensis <script> <output> [-Ddefine]...
nsis() {
  script=$1 output=$2
  shift 2
  "$makensis" -V2 "-DVERSION=$version" "-DICON=$icon" \
    "-DOUTFILE=$output" "$@" "$here/$script"
  sign "$output"
}

cp "$program" "$work/zip/smoothing.exe"
sign "$work/zip/smoothing.exe"
nsis uninstaller.nsi "$work/uninstall.exe"
nsis installer.nsi "$work/${setup##*/}" "-DPROGRAM=$work/zip/smoothing.exe" \
  "-DUNINSTALLER=$work/uninstall.exe"

# Windows' own line ends for the texts Notepad opens.
sed 's/$/\r/' "$here/../../LICENSE" > "$work/zip/LICENSE.txt"
sed "s/@VERSION@/$version/g; s/\$/\r/" "$here/portable-readme.txt" > "$work/zip/README.txt"
chmod 644 "$work/zip/"*
touch -d "@$epoch" "$work/zip/"*
# -X: no owner or Unix times; the zip's times are local ones, so the zone is fixed.
(cd "$work/zip" && TZ=UTC0 zip -X -D -9 -q "$work/portable.zip" smoothing.exe LICENSE.txt README.txt)

mv "$work/${setup##*/}" "$setup"
mv "$work/portable.zip" "$zip"
rm -rf "$work"
