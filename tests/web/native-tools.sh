#!/usr/bin/env bash
# Builds what the web tests compare against: the native stakecalc-cli (the
# host preset) and sheet_dump, which writes the shared differential sheets.
#   tests/web/native-tools.sh OUTPUT_DIR   (sheet_dump goes there)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
out=$1
jobs=${STAKECALC_JOBS:-4}
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs" --target stakecalc-cli >/dev/null
mkdir -p "$out"
c++ -std=c++17 -O2 -Wall -Wextra -Werror -ffp-contract=off -I engine/include -I tests/support \
  tests/web/sheet_dump.cpp -o "$out/sheet_dump"
