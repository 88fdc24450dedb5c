#!/usr/bin/env bash
# Runs a command with its output passed through, and whenever it has been silent for 10 s says
# which stage is running and, for ctest, which tests have started and not yet ended.
#
#   tools/heartbeat.sh "<stage>" <command> [arguments...]
set -uo pipefail
stage=$1
shift
declare -A running=()
started=$SECONDS

report() {
  local names="${running[*]:-}"
  echo "[$stage] still running after $((SECONDS - started)) s${names:+: ${names// /, }}"
}

"$@" 2>&1 | while :; do
  if IFS= read -r -t 10 line; then
    printf '%s\n' "$line"
    # ctest's lines: "Start 12: Name" when a test starts, "... Test #12: Name ..." when it ends.
    if [[ $line =~ ^[[:space:]]*Start[[:space:]]+([0-9]+):[[:space:]]+([^[:space:]]+) ]]; then
      running[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
    elif [[ $line =~ Test[[:space:]]+#([0-9]+): ]]; then
      unset "running[${BASH_REMATCH[1]}]"
    fi
  elif [ $? -gt 128 ]; then
    report
  else
    [ -n "$line" ] && printf '%s\n' "$line"
    break
  fi
done
exit "${PIPESTATUS[0]}"
