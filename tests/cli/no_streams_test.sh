#!/usr/bin/env bash
# stakecalc-cli writes through its own buffers: no C++ stream, and so no
# stream or locale start-up of the runtime, is linked into it (the static
# Windows build would carry their code; the native one would call it).
#   no_streams_test.sh NM PROGRAM
set -uo pipefail

nm=$1 program=$2
symbols=$("$nm" -C "$program" 2>/dev/null; "$nm" -C -D "$program" 2>/dev/null)
[[ -n $symbols ]] || {
  echo "FAILED: $nm shows no symbols of $program" >&2
  exit 1
}
found=$(grep -E 'std::basic_ostream|std::basic_istream|std::ios_base::Init|std::locale::' <<<"$symbols" |
  sort -u)
if [[ -n $found ]]; then
  echo "FAILED: $program links C++ streams:"$'\n'"$found" >&2
  exit 1
fi
echo "no streams: OK"
