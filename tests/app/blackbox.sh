#!/usr/bin/env bash
# Black-box run of the calculator, as a user would use it: starts
# stakecalc.exe under Wine on the X display, types a sheet into it with
# xdotool, chooses Profit with the keyboard, presses Enter, reads the result
# boxes from outside the process with stakecalc_probe, compares them with the
# engine's figures, saves screenshots, closes the window with Escape and
# checks that the process has ended.
#
#   blackbox.sh STAKECALC_EXE PROBE_EXE ARTIFACT_DIR [CLI_EXE]
#
# CLI_EXE (stakecalc-cli of the same build) gives the engine's figures; without
# it the figures written below are used. Needs DISPLAY (scripts/with-wine.sh
# provides one with its prefix), xdotool and ImageMagick's import; without
# them the test is skipped (exit 77).
#   STAKECALC_SCREENSHOT=FILE  also writes the window's picture to FILE
set -euo pipefail

SKIP=77
TITLE="QRV Corvane"
STEP_TIMEOUT=20

if (($# < 3)); then
  echo "usage: blackbox.sh STAKECALC_EXE PROBE_EXE ARTIFACT_DIR [CLI_EXE]" >&2
  exit 2
fi
program=$1 probe=$2 artifacts=$3 cli=${4:-}

if [[ -z ${DISPLAY:-} ]]; then
  echo "blackbox: no DISPLAY; run it through scripts/with-wine.sh" >&2
  exit "$SKIP"
fi
for tool in wine xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "blackbox: $tool is missing" >&2
    exit "$SKIP"
  fi
done

mkdir -p "$artifacts"
log=$artifacts/blackbox.log
: >"$log"
say() { echo "blackbox: $*" | tee -a "$log" >&2; }
fail() {
  say "FAILED: $*"
  exit 1
}

# The sheet: four runners, Profit, 250 dollars wanted.
dividends=(3.2 4.5 7.0 12.0)
amount=250
mode=profit
# What the engine gives for it (stakecalc-cli --batch), in the window's order:
# outlay 1-5, return 1-5, profit 1-5, total outlay.
fallback_figures="\$321 \$228 \$146 \$85 \$0 \$1027 \$1026 \$1022 \$1020 \$0 \$247 \$246 \$242 \$240 \$0 \$780"

# Control ids by name, from the header that the program is built with.
id_header=$(dirname "${BASH_SOURCE[0]}")/../../ui/form/include/stakecalc/control_ids.h
ids_of() {
  local name id ids=()
  for name in "$@"; do
    id=$(awk -v name="$name" '$1 == "#define" && $2 == name { print $3 }' "$id_header")
    [[ -n $id ]] || fail "no $name in $id_header"
    ids+=("$id")
  done
  echo "${ids[*]}"
}
# A failing lookup ends the script: each assignment stands alone under set -e.
ids=$(ids_of IDC_TAB1 IDC_AMOUNT)
read -r IDC_TAB1 IDC_AMOUNT <<<"$ids"
ids=$(ids_of IDC_DIV{1..5})
read -r -a DIV_BOXES <<<"$ids"
ids=$(ids_of IDC_MODE_BET IDC_MODE_RETURN IDC_MODE_PROFIT)
read -r -a MODE_BOXES <<<"$ids"
# In the order the form writes them.
ids=$(ids_of IDC_OUTLAY{1..5} IDC_RETURN{1..5} IDC_PROFIT{1..5} IDC_TOTAL_OUTLAY)
read -r -a RESULT_BOXES <<<"$ids"

pid=
# Stops the program if it is still running; nothing else is touched.
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    say "stopping the program (pid $pid)"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if [[ -n $pid ]]; then wait "$pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

run_probe() {
  timeout "$STEP_TIMEOUT" wine "$probe" "$@" 2>>"$log" | tr -d '\r'
}

# The texts of the given control ids, space-separated in the given order.
read_texts() {
  run_probe "$TITLE" "$@" | sed 's/^[0-9]*=//' | paste -sd ' ' -
}

# Waits until `read_texts IDS...` gives $1.
wait_for_texts() {
  local expected=$1 actual=
  shift
  for _ in $(seq 100); do
    actual=$(read_texts "$@") || true
    [[ $actual == "$expected" ]] && return 0
    sleep 0.1
  done
  say "expected \"$expected\", the window shows \"$actual\""
  return 1
}

if timeout "$STEP_TIMEOUT" wine "$probe" "$TITLE" "$IDC_TAB1" >/dev/null 2>&1; then
  fail "a window titled \"$TITLE\" is open already; its figures would be read instead"
fi

say "starting $program"
wine "$program" >>"$log" 2>&1 </dev/null &
pid=$!

window=$(timeout "$STEP_TIMEOUT" xdotool search --sync --onlyvisible --pid "$pid" --name "^$TITLE\$" |
  head -n 1) || true
[[ -n $window ]] || fail "no window \"$TITLE\" of process $pid appeared within $STEP_TIMEOUT s"
say "window $window is up"

focus=$(run_probe --focus "$TITLE") || fail "the probe could not ask for the focus"
[[ $focus == "focus=$IDC_TAB1" ]] || fail "the focus is not on IDC_TAB1 at start: $focus"

# Without a window manager windowactivate fails; windowfocus gives the X focus.
timeout "$STEP_TIMEOUT" xdotool windowfocus --sync "$window" || fail "xdotool windowfocus failed"
key() { timeout "$STEP_TIMEOUT" xdotool key --delay 40 "$@" || fail "xdotool key $*"; }
type_text() { timeout "$STEP_TIMEOUT" xdotool type --delay 40 "$1" || fail "xdotool type $1"; }

# Tab from IDC_TAB1 into each dividend box (Tab selects its text, so typing
# replaces it), over the TAB box between them.
for row in "${!dividends[@]}"; do
  if ((row == 0)); then key Tab; else key Tab Tab; fi
  type_text "${dividends[row]}"
done
# From the last dividend box typed in on to IDC_DIV5, then Bet, Return,
# Profit; Space marks Profit.
tabs_to_profit=$((2 * (5 - ${#dividends[@]}) + 3))
for _ in $(seq "$tabs_to_profit"); do key Tab; done
key space
key Tab
type_text "$amount"

typed_dividends=("${dividends[@]}")
while ((${#typed_dividends[@]} < 5)); do typed_dividends+=(0.0); done
wait_for_texts "${typed_dividends[*]} $amount" "${DIV_BOXES[@]}" "$IDC_AMOUNT" ||
  fail "the typed sheet did not arrive in the boxes"
checks=$(run_probe --checked "$TITLE" "${MODE_BOXES[@]}" | paste -sd ' ' -)
[[ $checks == "${MODE_BOXES[0]}=0 ${MODE_BOXES[1]}=0 ${MODE_BOXES[2]}=1" ]] || fail "Profit is not the one marked mode: $checks"

# Enter in the amount box presses Calculate, the default button.
key Return

expected=$fallback_figures
if [[ -n $cli ]]; then
  engine=$(echo "$mode $amount ${dividends[*]}" | timeout "$STEP_TIMEOUT" wine "$cli" --batch 2>>"$log" |
    tr -d '\r') || fail "stakecalc-cli failed"
  [[ $engine == ok\ * ]] || fail "the engine finds no solution: $engine"
  expected=${engine#ok }
  [[ $expected == "$fallback_figures" ]] ||
    say "note: the engine now gives \"$expected\", not the figures written in this script"
fi
wait_for_texts "$expected" "${RESULT_BOXES[@]}" || fail "the result boxes do not show the engine's figures"
say "figures: $mode $amount, dividends ${dividends[*]}: $expected"

import -window root "$artifacts/blackbox-screen.png" || fail "import of the screen failed"
import -window "$window" "$artifacts/blackbox-window.png" || fail "import of the window failed"
if [[ -n ${STAKECALC_SCREENSHOT:-} ]]; then
  cp "$artifacts/blackbox-window.png" "$STAKECALC_SCREENSHOT"
  say "wrote $STAKECALC_SCREENSHOT"
fi
say "screenshots in $artifacts"

key Escape
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then fail "the process is still running 20 s after Escape"; fi
status=0
wait "$pid" || status=$?
pid=
if timeout 5 xdotool search --name "^$TITLE\$" >/dev/null 2>&1; then
  fail "a window \"$TITLE\" is still there after the process ended"
fi
say "Escape ended the process (exit status $status)"
