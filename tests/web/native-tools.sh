#!/usr/bin/env bash
# Builds what the web tests compare against, in the host preset: the native
# stakecalc-cli and sheet_dump, which writes the shared differential sheets.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${STAKECALC_JOBS:-4}
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs" --target stakecalc-cli sheet_dump >/dev/null
