#!/bin/bash
# signing_test.sh <release.sh> <makensis> <icon> <smoothing.exe>: the release files made with a
# throw-away self-signed certificate verify against it, and those made without one carry no
# signature.
set -u -o pipefail
release=$1 makensis=$2 icon=$3 program=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=smoothing test" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null ||
  { echo "FAIL: openssl" >&2; exit 1; }
failures=0
for mode in signed unsigned; do
  out=$work/$mode
  args=()
  [ $mode = signed ] && args=("$work/cert.pem" "$work/key.pem")
  "$release" "$makensis" "$icon" "$program" 1.0.0 "$out" "${args[@]}" >/dev/null ||
    { echo "FAIL: release.sh ($mode)" >&2; exit 1; }
  (cd "$out" && cmake -E tar xf smoothing-1.0.0-windows-x64.zip smoothing.exe)
  for file in "$out/smoothing-1.0.0-setup.exe" "$out/smoothing.exe"; do
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$file" >"$work/verify.log" 2>&1; then
      verified=signed
    else
      verified=unsigned
    fi
    [ $verified = $mode ] || { cat "$work/verify.log"; echo "FAIL: ${file##*/} is $verified, expected $mode" >&2; failures=$((failures + 1)); }
  done
done
[ $failures = 0 ] && echo "signing: ok"
