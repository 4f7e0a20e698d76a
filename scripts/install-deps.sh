#!/usr/bin/env bash
# Installs from Debian what the builds and tests need and the machine lacks,
# or only the packages named as arguments. Nothing is asked of apt when
# everything is there already.
#   STAKECALC_SKIP_DEPS=1  leave the machine as it is (offline, or managed by hand)
set -euo pipefail

if [[ ${STAKECALC_SKIP_DEPS:-0} == 1 ]]; then
  exit 0
fi

# What the test and start commands need; scripts/bench.sh and scripts/fuzz.sh
# name their own packages.
packages=(
  # native build and tests; man reads the installed man page, python3 the
  # compiled resources and the built program's; the format check
  cmake make g++ libgtest-dev libgmock-dev man-db python3 clang-format-14
  # Windows cross build
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  # Windows programs under Wine on a virtual display; Liberation Sans is what
  # the Wine prefix offers as "Arial"
  wine wine64 xvfb xauth xdotool imagemagick fonts-wine fonts-liberation
  # the web page: Emscripten (which brings Node.js) and the browsers its tests drive
  emscripten nodejs chromium firefox-esr
  # the command line's Debian package: dpkg-deb builds it, lintian checks it
  dpkg-dev lintian
)
# npm comes with Debian's npm package or inside a Node.js that bundles it.
if ! command -v npm >/dev/null; then
  packages+=(npm)
fi
if (($# > 0)); then
  packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ $status == ii* ]] || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

if ((EUID == 0)); then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: missing ${missing[*]}, and neither root nor sudo is available to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"
