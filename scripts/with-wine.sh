#!/usr/bin/env bash
# Runs one command inside the Wine environment of wine-env.sh and stops what
# it started when the command ends. Example:
#   scripts/with-wine.sh ctest --preset windows
set -euo pipefail

if (($# == 0)); then
  echo "usage: scripts/with-wine.sh COMMAND [ARGUMENT...]" >&2
  exit 2
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
stakecalc_wine_up
"$@"
