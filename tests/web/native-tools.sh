#!/usr/bin/env bash
# Builds what the web tests compare against, in the host preset: the native
# stakecalc-cli and sheet_dump, which writes the shared differential sheets,
# and checks that they are the programs the web build was configured with.
#   native-tools.sh NATIVE_CLI SHEET_DUMP
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${STAKECALC_JOBS:-4}
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs" --target stakecalc-cli sheet_dump >/dev/null
for tool in "$@"; do
  if [[ ! -x $tool ]]; then
    echo "native-tools.sh: $tool is not built by the host preset" >&2
    exit 1
  fi
done
