#!/usr/bin/env bash
# Builds the web page and serves it on this machine only, at the address it
# prints (Ctrl+C stops). The built site is build/web/site/; any static file
# server can serve that folder, and its index.html also opens from disk.
#   scripts/serve-web.sh [PORT]   (default 8080)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
port=${1:-8080}
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((port > 65535)); then
  echo "usage: scripts/serve-web.sh [PORT]  (a port number, not '$port')" >&2
  exit 2
fi

scripts/install-deps.sh cmake make emscripten nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
exec node tests/web/static_server.mjs build/web/site "$port"
