#!/usr/bin/env bash
# Builds the calculator and starts it: the Windows program under Wine on your
# display, or, where the Windows build does not configure, the command-line
# front end on an example sheet (or on the arguments given here).
#   STAKECALC_START=cli  the command-line front end even when the window is built
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
logs=$root/build/logs
window_exe=build/windows/app/stakecalc.exe

# On Windows itself (Git Bash, MSYS2 with a MinGW-w64 g++ and CMake on PATH)
# the program is built natively and runs without Wine.
case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    # A single-configuration GCC generator, never a Visual Studio one.
    generator="MinGW Makefiles"
    command -v ninja >/dev/null && generator=Ninja
    cmake -S . -B build/native -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSTAKECALC_BUILD_TESTS=OFF
    cmake --build build/native -j "$jobs" --target stakecalc
    exec build/native/app/stakecalc.exe
    ;;
esac

scripts/install-deps.sh
mkdir -p "$logs"

start_window() {
  echo "start: building the calculator window ($window_exe)"
  cmake --build --preset windows -j "$jobs" --target stakecalc wine-desktop-holder wine-font-probe
  if [[ -z ${DISPLAY:-} ]]; then
    cat >&2 <<EOF
start: no display to open the window on. Built: $root/$window_exe
  On a desktop, run this from a terminal there (or set DISPLAY, e.g. DISPLAY=:0).
  Without one, a virtual display does:  xvfb-run -a scripts/start.sh
  On Windows, run the .exe itself.
  The same figures without a window: STAKECALC_START=cli scripts/start.sh bet 100 2.5 4.0 6.0
EOF
    exit 1
  fi
  STAKECALC_USE_HOST_DISPLAY=1 exec scripts/with-wine.sh wine "$window_exe"
}

start_cli() {
  cmake --preset host >"$logs/start-host-configure.log" 2>&1 || {
    cat "$logs/start-host-configure.log" >&2
    exit 1
  }
  cmake --build --preset host -j "$jobs" --target stakecalc-cli
  local cli=build/host/cli/stakecalc-cli
  if (($# == 0)); then
    set -- bet 100 2.5 4.0 6.0
  fi
  echo "start: the command-line front end:"
  echo "+ $cli $*"
  exec "$cli" "$@"
}

if [[ ${STAKECALC_START:-} != cli ]]; then
  if cmake --preset windows >"$logs/start-windows-configure.log" 2>&1; then
    start_window
  else
    echo "start: the Windows build does not configure (see $logs/start-windows-configure.log)" >&2
  fi
fi
start_cli "$@"
