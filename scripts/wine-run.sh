#!/usr/bin/env bash
# Runs a Windows program under Wine: the cross build's emulator, through which
# ctest starts every .exe. Now and then Wine fails to start a process at all:
# it ends with an error status in a few milliseconds, before the program has
# printed anything. Such a start is tried again, twice at most. A program that
# printed something has run, and its outcome stands, whatever it is.
#   wine-run.sh PROGRAM.exe [ARGUMENT...]
set -uo pipefail

out=$(mktemp) && err=$(mktemp) || exit 125
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  wine "$@" >"$out" 2>"$err"
  status=$?
  if ((status == 0)) || [[ -s $out || -s $err ]] || ((attempt == 3)); then
    cat "$out"
    cat "$err" >&2
    exit "$status"
  fi
  echo "wine-run: Wine ended with status $status before $1 printed anything; starting it again" >&2
done
