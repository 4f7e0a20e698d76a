# shellcheck shell=bash
# Wine environment for running the Windows build: a dedicated prefix, a
# virtual display and one wineserver kept alive for the whole run.
# Source it, then call stakecalc_wine_up; what that started is stopped by
# stakecalc_wine_down, which it also installs as the EXIT trap.
# scripts/with-wine.sh wraps all of that around one command.
#
#   STAKECALC_WINEPREFIX=DIR     the prefix (default: build/wine-prefix)
#   STAKECALC_USE_HOST_DISPLAY=1 run on $DISPLAY instead of a private Xvfb
#   STAKECALC_WINEDEBUG=CHANNELS Wine's debug channels (default: -all)

# Bumped whenever the prefix recipe changes, so older prefixes are rebuilt.
_STAKECALC_PREFIX_RECIPE=2
_STAKECALC_SCRIPTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

_stakecalc_log() { echo "wine-env: $*" >&2; }

# Waits up to $2 tenths of a second for process $1 to end.
_stakecalc_wait_gone() {
  local pid=$1 tenths=$2
  while ((tenths-- > 0)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

# Stops process $1 (which this shell started): TERM, then KILL if it lingers.
_stakecalc_stop_pid() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  _stakecalc_wait_gone "$pid" 50 || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

_stakecalc_start_xvfb() {
  _STAKECALC_X_DIR=$(mktemp -d "${TMPDIR:-/tmp}/stakecalc-x.XXXXXX")
  local auth=$_STAKECALC_X_DIR/Xauthority cookie
  cookie=$(mcookie)
  : >"$auth"
  # Xvfb reads every cookie in the file whatever its display number; the
  # client entry for the display it picks is added once it is known.
  xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$auth" \
    3>"$_STAKECALC_X_DIR/display" >"$_STAKECALC_X_DIR/xvfb.log" 2>&1 </dev/null &
  _STAKECALC_XVFB_PID=$!
  local tenths=100
  until [[ $(cat "$_STAKECALC_X_DIR/display") == *[0-9]* ]]; do
    if ! kill -0 "$_STAKECALC_XVFB_PID" 2>/dev/null || ((tenths-- == 0)); then
      _stakecalc_log "Xvfb did not start:"
      cat "$_STAKECALC_X_DIR/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  local number
  number=$(tr -dc 0-9 <"$_STAKECALC_X_DIR/display")
  xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=:$number XAUTHORITY=$auth
}

# Prints the path of helper program $1 (scripts/$1.cpp) built for Windows,
# building it when missing or older than its source; fails without the
# cross compiler.
_stakecalc_tool() {
  local source=$_STAKECALC_SCRIPTS_DIR/$1.cpp
  local exe=$WINEPREFIX.tools/$1.exe
  local compiler=x86_64-w64-mingw32-g++-posix
  if [[ ! -f $exe || $source -nt $exe ]]; then
    command -v "$compiler" >/dev/null || return 1
    mkdir -p "$(dirname "$exe")"
    "$compiler" -std=c++17 -Wall -Wextra -O1 -static "$source" -o "$exe" -lgdi32 || return 1
  fi
  echo "$exe"
}

# Asks GDI for the dialog fonts when the probe can be built; otherwise checks
# that the font files were copied.
_stakecalc_check_fonts() {
  local fonts=$1 setup_log=$2 probe
  if ! probe=$(_stakecalc_tool wine-font-probe); then
    [[ -f $fonts/sserife.fon && -f $fonts/ms_sans_serif.ttf ]] && return 0
    _stakecalc_log "Wine's fonts are missing from $fonts"
    return 1
  fi
  local out status=0
  out=$(wine "$probe" "MS Sans Serif" "Arial" 2>>"$setup_log") || status=1
  out=${out//$'\r'/}
  echo "$out" >>"$setup_log"
  timeout 60 wineserver -w || true
  if ((status != 0)); then
    _stakecalc_log "the prefix does not resolve the dialog fonts:"
    echo "$out" >&2
  fi
  return "$status"
}

# wineboot, then the registry settings; the server must have exited (and so
# written the registry) before the next step and before any other start.
_stakecalc_boot_prefix() {
  local setup_log=$1
  timeout 300 wineboot --init >>"$setup_log" 2>&1 || return 1
  timeout 120 wineserver -w || return 1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$setup_log" 2>&1 || return 1
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
    /d 'Liberation Sans' /f >>"$setup_log" 2>&1 || return 1
  timeout 120 wineserver -w
}

# Builds the prefix from scratch; the caller holds the prefix lock.
_stakecalc_create_prefix() {
  local setup_log=$WINEPREFIX.setup.log
  _stakecalc_log "creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX" "$WINEPREFIX.tools"
  : >"$setup_log"
  if ! _stakecalc_boot_prefix "$setup_log"; then
    _stakecalc_log "setting up the prefix failed; its log:"
    cat "$setup_log" >&2
    return 1
  fi
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/* "$fonts/"
  _stakecalc_check_fonts "$fonts" "$setup_log" || return 1
  echo "$_STAKECALC_PREFIX_RECIPE" >"$WINEPREFIX/.stakecalc-prefix"
}

_stakecalc_ensure_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  local lock_fd status=0
  exec {lock_fd}>"$WINEPREFIX.lock"
  flock "$lock_fd"
  if [[ $(cat "$WINEPREFIX/.stakecalc-prefix" 2>/dev/null) != "$_STAKECALC_PREFIX_RECIPE" ]]; then
    _stakecalc_create_prefix || status=$?
  fi
  exec {lock_fd}>&-
  return "$status"
}

# The socket shows that the server accepts clients. Debian's Wine keeps it
# under a directory named in the prefix, upstream's under /tmp/.wine-UID.
_stakecalc_wineserver_socket() {
  local device inode key
  read -r device inode < <(stat -c '%d %i' "$WINEPREFIX")
  printf -v key 'server-%x-%x' "$device" "$inode"
  local dirs=("/tmp/.wine-$(id -u)")
  [[ -f $WINEPREFIX/wineserver ]] && dirs+=("/tmp/$(cat "$WINEPREFIX/wineserver")")
  local dir
  for dir in "${dirs[@]}"; do
    [[ -S $dir/$key/socket ]] && return 0
  done
  return 1
}

_stakecalc_start_wineserver() {
  wineserver -f -p </dev/null &
  _STAKECALC_WINESERVER_PID=$!
  local tenths=100
  until _stakecalc_wineserver_socket; do
    if ! kill -0 "$_STAKECALC_WINESERVER_PID" 2>/dev/null; then
      # Another run's server already serves this prefix: use it, and leave
      # stopping it to that run.
      wait "$_STAKECALC_WINESERVER_PID" 2>/dev/null || true
      _STAKECALC_WINESERVER_PID=
      _stakecalc_log "using the wineserver already running for $WINEPREFIX"
      return 0
    fi
    ((tenths-- > 0)) || {
      _stakecalc_log "wineserver did not open its socket in 10 s"
      return 1
    }
    sleep 0.1
  done
}

# The first Wine process of a session starts the prefix's services and, once
# a window is made, explorer's desktop; they live as long as the server and
# keep the standard output of whoever started them open. Started here with
# nothing attached, ctest and gtest discovery, which read a test's output to
# its end, do not wait on them. rundll32 makes a window to reach its entry,
# and returns once the services are up.
_stakecalc_start_session() {
  local holder
  if holder=$(_stakecalc_tool wine-desktop-holder); then
    wine "$holder" </dev/null >/dev/null 2>&1 &
    _STAKECALC_HOLDER_PID=$!
  else
    _stakecalc_log "no cross compiler: explorer's desktop will come and go between tests"
  fi
  timeout 60 wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || {
    _stakecalc_log "Wine's services did not start"
    return 1
  }
}

# With no window manager on the private display, hiding a window that Wine
# leaves to the window manager waits two seconds for a state change that
# never comes; Wine then manages its windows itself and draws their frames.
# On the user's desktop its window manager keeps doing that job.
_stakecalc_set_window_management() {
  local key='HKCU\Software\Wine\X11 Driver'
  if [[ -n ${_STAKECALC_XVFB_PID:-} ]]; then
    wine reg add "$key" /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  else
    wine reg delete "$key" /v Managed /f </dev/null >/dev/null 2>&1 || true
  fi
}

stakecalc_wine_up() {
  if [[ ${STAKECALC_WINE_ACTIVE:-} == 1 ]]; then
    return 0
  fi
  _STAKECALC_XVFB_PID=
  _STAKECALC_WINESERVER_PID=
  _STAKECALC_HOLDER_PID=
  _STAKECALC_X_DIR=
  _STAKECALC_SAVED_DISPLAY=${DISPLAY-}
  _STAKECALC_SAVED_XAUTHORITY=${XAUTHORITY-}
  trap stakecalc_wine_down EXIT
  # A script stopped by a signal still runs its EXIT trap this way; an
  # interactive shell keeps its own handling of Ctrl-C.
  if [[ $- != *i* ]]; then
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
  fi

  local root started
  started=$(date +%s.%N)
  root=$(cd "$_STAKECALC_SCRIPTS_DIR/.." && pwd)
  WINEPREFIX=$(realpath -m "${STAKECALC_WINEPREFIX:-$root/build/wine-prefix}")
  export WINEPREFIX WINEARCH=win64
  export WINEDEBUG=${STAKECALC_WINEDEBUG:--all}
  # No Mono or Gecko installer prompts; no menu entries or file associations
  # written into the user's desktop.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

  if [[ ${STAKECALC_USE_HOST_DISPLAY:-0} == 1 && -n ${DISPLAY:-} ]]; then
    _stakecalc_log "using the display $DISPLAY"
  else
    _stakecalc_start_xvfb || return 1
  fi
  _stakecalc_ensure_prefix || return 1
  _stakecalc_start_wineserver || return 1
  _stakecalc_set_window_management || return 1
  _stakecalc_start_session || return 1
  export STAKECALC_WINE_ACTIVE=1
  _stakecalc_log "ready on display $DISPLAY in $(awk -v a="$started" -v b="$(date +%s.%N)" \
    'BEGIN { printf "%.1f", b - a }') s"
}

stakecalc_wine_down() {
  if [[ -n ${_STAKECALC_HOLDER_PID:-} ]]; then
    _stakecalc_stop_pid "$_STAKECALC_HOLDER_PID"
    _STAKECALC_HOLDER_PID=
  fi
  if [[ -n ${_STAKECALC_WINESERVER_PID:-} ]]; then
    # Ends every Wine process of this prefix, then the server itself.
    if kill -0 "$_STAKECALC_WINESERVER_PID" 2>/dev/null; then
      timeout 20 wineserver -k 2>/dev/null || true
    fi
    _stakecalc_wait_gone "$_STAKECALC_WINESERVER_PID" 50 || true
    _stakecalc_stop_pid "$_STAKECALC_WINESERVER_PID"
    _STAKECALC_WINESERVER_PID=
  fi
  if [[ -n ${_STAKECALC_XVFB_PID:-} ]]; then
    _stakecalc_stop_pid "$_STAKECALC_XVFB_PID"
    _STAKECALC_XVFB_PID=
  fi
  if [[ -n ${_STAKECALC_X_DIR:-} ]]; then
    rm -rf "$_STAKECALC_X_DIR"
    _STAKECALC_X_DIR=
    if [[ -n $_STAKECALC_SAVED_DISPLAY ]]; then export DISPLAY=$_STAKECALC_SAVED_DISPLAY; else unset DISPLAY; fi
    if [[ -n $_STAKECALC_SAVED_XAUTHORITY ]]; then export XAUTHORITY=$_STAKECALC_SAVED_XAUTHORITY; else unset XAUTHORITY; fi
  fi
  unset STAKECALC_WINE_ACTIVE
}
