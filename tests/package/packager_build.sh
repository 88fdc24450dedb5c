#!/bin/bash
# A packager's build, `cmake -DBUILD_TESTING=OFF`, configured in a throw-away folder: it must
# compile no test code (nothing from tests/, nor `make run`'s headless driver, which links the
# tests' X sessions) and still the program.
#
#   packager_build.sh SOURCE_DIR
set -u -o pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work" -G Ninja -DBUILD_TESTING=OFF >"$work.log" 2>&1 ||
    { cat "$work.log"; rm -f "$work.log"; echo "FAIL: the packager's configure failed" >&2; exit 1; }
rm -f "$work.log"
# Every file a build compiles, as CMake lists them for the tools.
compiled=$(grep -o '"file": *"[^"]*"' "$work/compile_commands.json" | sed 's/.*: *"//; s/"$//')
tests=$(echo "$compiled" | grep -E "^$source_dir/tests/|/headless_run\.cpp$")
if [ -n "$tests" ]; then
    echo "FAIL: a build without the tests compiles:" >&2
    echo "$tests" >&2
    exit 1
fi
echo "$compiled" | grep -q "^$source_dir/src/app/smoothing\.cpp$" ||
    { echo "FAIL: the packager's build does not compile the program" >&2; exit 1; }
echo "$(echo "$compiled" | wc -l) files compiled, none of them tests"
