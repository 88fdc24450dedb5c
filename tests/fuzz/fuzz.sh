#!/bin/sh
# fuzz.sh replay <harness> <name>
#   runs the harness once on every committed seed and every regression input of <name>;
# fuzz.sh run <harness> <name> <seconds> <work dir>
#   fuzzes for <seconds>, growing a corpus in <work dir>/corpus from the committed ones; a crash is
#   written to <work dir>/crashes/ and fails the run: keep it in regressions/<name>/ once fixed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mode=$1 harness=$2 name=$3
seeds=$here/corpus/$name
regressions=$here/regressions/$name
dict=$here/$name.dict
dict_option=
[ -f "$dict" ] && dict_option=-dict=$dict

# Any report is a finding; only Qt's and the system's own leaks are suppressed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../lsan.supp:print_suppressions=0}"

case $mode in
  replay)
    # One process per run of files keeps the arguments short; libFuzzer runs each file once.
    find "$seeds" "$regressions" -type f ! -name '.*' 2>/dev/null | sort |
      xargs -r "$harness" -runs=1 $dict_option
    ;;
  run)
    seconds=$4 work=$5
    mkdir -p "$work/corpus" "$work/crashes"
    [ -d "$regressions" ] || regressions=
    "$harness" -max_total_time="$seconds" -print_final_stats=1 $dict_option \
      -artifact_prefix="$work/crashes/" "$work/corpus" "$seeds" $regressions
    ;;
  *)
    echo "usage: fuzz.sh replay|run <harness> <name> [<seconds> <work dir>]" >&2
    exit 2
    ;;
esac
