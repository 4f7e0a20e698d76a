#!/usr/bin/env bash
# stakecalc-cli as a process, where the operating system takes part: real
# standard input and output, a full disk, a closed pipe, a directory as input,
# and a program that takes turns with a batch over pipes.
#   cli_process_test.sh CLI
#   cli_process_test.sh --windows EMULATOR WINE CLI
# The Windows build runs under Wine: the byte cases through EMULATOR (the
# build's, which tries a failed Wine start again but passes the output on
# through a file), the cases where the program's own output must be the pipe
# or the full disk through WINE itself. There a case whose run shows nothing
# of the program is tried again, twice at most: Wine may fail to start it.
set -uo pipefail

windows=0
if [[ ${1:-} == --windows ]]; then
  windows=1
  direct=("$3" "$4")
  run=("$2" "$4")
elif (($# == 1)); then
  direct=("$1")
  run=("$1")
else
  echo "usage: cli_process_test.sh CLI | --windows EMULATOR WINE CLI" >&2
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_checks.sh"

# expect NAME STATUS STDOUT STDERR: compares the last run's status
# (got_status) and its output files with what is expected.
expect() {
  local name=$1 status=$2 out=$3 err=$4 got_out got_err
  got_out=$(tr -d '\r' <"$work/out")
  got_err=$(tr -d '\r' <"$work/err")
  ((got_status == status)) || fail "$name: status $got_status, expected $status"
  [[ $got_out == "$out" ]] || fail "$name: standard output is '$got_out', expected '$out'"
  [[ $got_err == "$err" ]] || fail "$name: standard error is '$got_err', expected '$err'"
}

ok_line='ok $49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99'

# Bytes in as they are: name, input (printf format), expected output, status.
binary_cases=(
  "0x1A is a byte, not the end of the input"
  'bet 100 2.5\x1a 4.0 6.0\nbet 100 2.5 4.0 6.0\n'
  "error: line 1: dividend '2.5\\x1a' of row 1 is not a decimal number"$'\n'"$ok_line"
  2

  "CR LF line ends"
  'bet 100 2.5 4.0 6.0\r\nbet 100 2.5 4.0 6.0\r\n'
  "$ok_line"$'\n'"$ok_line"
  0

  "a byte-order mark before the first line"
  '\xef\xbb\xbfbet 100 2.5 4.0 6.0\n'
  "$ok_line"
  0

  "a NUL byte"
  'bet 100 2.5\x00 4.0\n'
  "error: line 1: dividend '2.5\\x00' of row 1 is not a decimal number"
  2
)
for ((i = 0; i < ${#binary_cases[@]}; i += 4)); do
  # shellcheck disable=SC2059 # the input is a printf format
  printf "${binary_cases[i + 1]}" >"$work/in"
  "${run[@]}" --batch <"$work/in" >"$work/out" 2>"$work/err"
  got_status=$?
  expect "${binary_cases[i]}" "${binary_cases[i + 3]}" "${binary_cases[i + 2]}" ""
done

# Lines end in LF alone, as on other systems.
"${run[@]}" --batch <"$work/in" >"$work/out" 2>"$work/err"
if grep -q $'\r' "$work/out"; then
  fail "CR in standard output"
fi

# run_direct NAME STATUS: runs the command in "$@" (the program through
# ${direct[@]}, its output as the command gives it) and checks it with expect,
# trying again where Wine started nothing.
run_direct() {
  local name=$1 status=$2 out=$3 err=$4 attempt
  shift 4
  for attempt in 1 2 3; do
    "$@"
    got_status=$?
    if ((got_status == status)) || grep -q "stakecalc-cli" "$work/err" "$work/out" 2>/dev/null ||
      ((!windows || attempt == 3)); then
      break
    fi
  done
  expect "$name" "$status" "$out" "$err"
}

# A full disk: a message and status 3, whatever was being written.
printf 'bet 100 2.5 4.0 6.0\n' >"$work/one-sheet"
full_cases=(
  "one sheet" "bet 100 2.5 4.0 6.0"
  "no solution" "bet 100 2.0 2.0"
  "csv" "--format=csv bet 100 2.5"
  "batch" "--batch"
  "help" "--help"
  "version" "--version"
)
write_full() {
  : >"$work/out"
  "${direct[@]}" "$@" <"$work/one-sheet" >/dev/full 2>"$work/err"
}
for ((i = 0; i < ${#full_cases[@]}; i += 2)); do
  read -r -a args <<<"${full_cases[i + 1]}"
  run_direct "/dev/full, ${full_cases[i]}" 3 "" \
    "stakecalc-cli: write error on standard output: No space left on device" write_full "${args[@]}"
done

# A directory as the batch's input: a read error, not an empty batch. (The
# reason differs: Windows has no error for reading a directory.)
read_directory() {
  "${direct[@]}" --batch <"$work" >"$work/out" 2>"$work/err"
}
reason="Is a directory"
((windows)) && reason="Invalid argument"
run_direct "a directory as input" 3 "" "stakecalc-cli: read error on standard input: $reason" \
  read_directory

# A reader that stops early: nothing on standard error, and status 3 where
# SIGPIPE is ignored (or does not exist); killed by SIGPIPE otherwise.
yes 'return 100 2.5 4.0 6.0' | head -n 50000 >"$work/many"
closed_pipe() {
  : >"$work/out"
  "${direct[@]}" --batch <"$work/many" 2>"$work/err" | head -c 100 >/dev/null
  return "${PIPESTATUS[0]}"
}
closed_pipe_ignoring_sigpipe() (
  trap '' PIPE
  closed_pipe
)
if ((!windows)); then
  run_direct "a closed pipe" 141 "" "" closed_pipe
fi
run_direct "a closed pipe, SIGPIPE ignored" 3 "" "" closed_pipe_ignoring_sigpipe

# Taking turns over pipes: every complete line is answered before the batch
# waits for more, even with the start of the next line already in the pipe.
# Each answer must come while the batch still has its input open, and the
# next piece is written only once it has come.
turns=(
  "bet 100 2.5 4.0 6.0"$'\n'"bet 10" "$ok_line"
  "0 2.0 2.0"$'\n' "fail"
  "bet 100 2.5x"$'\n' "error: line 3: dividend '2.5x' of row 1 is not a decimal number"
)
for attempt in 1 2 3; do
  coproc batch { exec "${direct[@]}" --batch 2>&1; }
  batch_pid=$batch_PID
  answered=0
  for ((i = 0; i < ${#turns[@]}; i += 2)); do
    printf '%s' "${turns[i]}" >&"${batch[1]}"
    if ! IFS= read -r -t 10 answer <&"${batch[0]}"; then
      break
    fi
    answered=$((answered + 1))
    answer=${answer%$'\r'}
    [[ $answer == "${turns[i + 1]}" ]] || fail "taking turns: '$answer', expected '${turns[i + 1]}'"
  done
  exec {batch[1]}>&-
  wait "$batch_pid"
  got_status=$?
  ((answered > 0 || !windows)) && break
done
if ((answered < ${#turns[@]} / 2)); then
  fail "taking turns: no answer to line $((answered + 1)) within 10 s while the input stays open"
fi
((got_status == 2)) || fail "taking turns: status $got_status, expected 2"

# --batch FILE... reads the files in order, "-" standing for standard input;
# the error lines of csv go to standard error in LF alone.
printf 'bet 100 2.0 2.0\n' >"$work/first"
printf 'bet 100 2.5x\n' >"$work/second"
"${run[@]}" --format=csv --batch "$work/first" - "$work/second" <"$work/one-sheet" \
  >"$work/out" 2>"$work/err"
got_status=$?
expect "--batch FILE - FILE" 2 "$(printf '%s\n' \
  "line,mode,amount,dividend1,dividend2,dividend3,dividend4,dividend5,succeeded,outlay1,outlay2,outlay3,outlay4,outlay5,return1,return2,return3,return4,return5,profit1,profit2,profit3,profit4,profit5,total_outlay" \
  "1,bet,100,2.0,2.0,0.0,0.0,0.0,false,,,,,,,,,,,,,,,," \
  "2,bet,100,2.5,4.0,6.0,0.0,0.0,true,49,30,20,0,0,122,120,120,0,0,23,21,21,0,0,99")" \
  "stakecalc-cli: line 3: dividend '2.5x' of row 1 is not a decimal number"
if grep -q $'\r' "$work/err"; then
  fail "CR in standard error"
fi

((failures == 0)) && echo "cli process tests: OK"
exit $((failures > 0))
