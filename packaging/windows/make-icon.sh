#!/bin/sh
# make-icon.sh <ImageMagick's convert> <256 px PNG> <out.ico>: MAINICON, the 256 px image stored
# as a PNG, as Windows reads it since Vista (a bitmap of that size is 256 KB), and 64 px down to
# 16 px as bitmaps, which every version reads. Nothing of the build's time goes in.
set -e
convert=$1 png=$2 out=$3
large=$out.256.png small=$out.small.ico
"$convert" "$png" -strip -define png:exclude-chunks=date,time "PNG32:$large"
"$convert" "$png" -strip -define icon:auto-resize=64,48,32,24,16 "$small"

byte() { printf "\\$(printf %o $(($1 & 255)))"; }
u16() { byte "$1"; byte $(($1 >> 8)); }
u32() { u16 $(($1 & 65535)); u16 $(($1 >> 16)); }
u32_at() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

count=$(od -An -tu2 -j4 -N2 "$small" | tr -d ' ')
large_size=$(wc -c < "$large")
{
  u16 0; u16 1; u16 $((count + 1))
  # Width and height 0 mean 256; the PNG comes first, right after the entries.
  byte 0; byte 0; byte 0; byte 0; u16 1; u16 32; u32 "$large_size"; u32 $((6 + 16 * (count + 1)))
  i=0
  while [ "$i" -lt "$count" ]; do
    entry=$((6 + 16 * i))
    dd if="$small" bs=1 skip="$entry" count=12 2>/dev/null
    u32 $(($(u32_at "$small" $((entry + 12))) + 16 + large_size))
    i=$((i + 1))
  done
  cat "$large"
  tail -c +$((6 + 16 * count + 1)) "$small"
} > "$out.new"
rm -f "$large" "$small"
mv "$out.new" "$out"
