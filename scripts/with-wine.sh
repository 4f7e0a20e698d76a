#!/usr/bin/env bash
# Runs one command in the Windows build's Wine environment and stops what it
# started when the command ends. Example:
#   scripts/with-wine.sh ctest --preset windows
# The environment: a prefix of this tree's own (made once), a private Xvfb
# display and one wineserver for the whole command. Commands on the same
# prefix take turns; other Wine users of the machine are not touched.
#   STAKECALC_WINEPREFIX=DIR     the prefix (default: build/wine-prefix)
#   STAKECALC_USE_HOST_DISPLAY=1 run on $DISPLAY instead of a private Xvfb
#   STAKECALC_WINEDEBUG=CHANNELS Wine's debug channels (default: -all)
set -euo pipefail

if (($# == 0)); then
  echo "usage: scripts/with-wine.sh COMMAND [ARGUMENT...]" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tools=$root/build/windows/wine-tools
# Bumped whenever the prefix recipe changes, so older prefixes are made again.
recipe=2

log() { echo "with-wine: $*" >&2; }

WINEPREFIX=$(realpath -m "${STAKECALC_WINEPREFIX:-$root/build/wine-prefix}")
export WINEPREFIX WINEARCH=win64 WINEDEBUG=${STAKECALC_WINEDEBUG:--all}
# No Mono or Gecko installer prompts; no menu entries or file associations
# written into the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

for tool in wine-desktop-holder wine-font-probe; do
  if [[ ! -f $tools/$tool.exe ]]; then
    log "$tools/$tool.exe is missing: build the windows preset first"
    exit 1
  fi
done

xvfb='' x_dir='' server='' holder=''
stop() {
  kill -TERM "$1" 2>/dev/null || return 0
  timeout 5 tail --pid="$1" -f /dev/null || kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  # Ends every Wine process of this prefix, then its server.
  if [[ -n $server ]]; then timeout 20 wineserver -k 2>/dev/null || true; fi
  if [[ -n $holder ]]; then stop "$holder"; fi
  if [[ -n $xvfb ]]; then stop "$xvfb"; fi
  if [[ -n $x_dir ]]; then rm -rf "$x_dir"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir -p "$(dirname "$WINEPREFIX")"
# Held by this script alone: every program started below is given it closed
# ({lock}>&-), so that nothing left running holds it.
exec {lock}>"$WINEPREFIX.lock"
if ! flock -n "$lock"; then
  log "waiting for the other command using $WINEPREFIX"
  flock "$lock"
fi

if [[ ${STAKECALC_USE_HOST_DISPLAY:-0} == 1 && -n ${DISPLAY:-} ]]; then
  log "using the display $DISPLAY"
else
  # Xvfb picks a free display itself and says which (-displayfd).
  x_dir=$(mktemp -d "${TMPDIR:-/tmp}/stakecalc-x.XXXXXX")
  cookie=$(mcookie)
  : >"$x_dir/auth"
  # Xvfb takes every cookie of the file whatever its display; the client's
  # entry for the display it picks follows.
  xauth -q -f "$x_dir/auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$x_dir/auth" \
    3>"$x_dir/display" >"$x_dir/xvfb.log" 2>&1 </dev/null {lock}>&- &
  xvfb=$!
  for _ in $(seq 100); do
    [[ $(<"$x_dir/display") == *[0-9]* ]] || ! kill -0 "$xvfb" 2>/dev/null && break
    sleep 0.1
  done
  number=$(tr -dc 0-9 <"$x_dir/display")
  if [[ -z $number ]]; then
    log "Xvfb did not start:"
    cat "$x_dir/xvfb.log" >&2
    exit 1
  fi
  xauth -q -f "$x_dir/auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=:$number XAUTHORITY=$x_dir/auth
fi

# The prefix, made once. Each step that writes the registry is followed by
# `wineserver -w`: the server writes it when it ends.
if [[ $(cat "$WINEPREFIX/.stakecalc-prefix" 2>/dev/null) != "$recipe" ]]; then
  log "creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  if ! {
    timeout 300 wineboot --init && timeout 120 wineserver -w &&
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
        /d 'Liberation Sans' /f &&
      timeout 120 wineserver -w &&
      mkdir -p "$fonts" && cp /usr/share/wine/fonts/* "$fonts/" &&
      # The dialogs' look rests on these faces resolving, not being substituted.
      wine "$tools/wine-font-probe.exe" "MS Sans Serif" Arial &&
      timeout 120 wineserver -w
  } >"$WINEPREFIX.setup.log" 2>&1 </dev/null {lock}>&-; then
    log "setting up the prefix failed; its log:"
    cat "$WINEPREFIX.setup.log" >&2
    exit 1
  fi
  echo "$recipe" >"$WINEPREFIX/.stakecalc-prefix"
fi

# One server for the command: each Wine start then takes 0.05 s, not 3 s.
# Status 2: one of this prefix is running already (left by a run that was
# killed); it is ours as well, and ended with ours.
server=1
wineserver -p </dev/null >/dev/null 2>&1 {lock}>&- || (($? == 2))

# With no window manager on the private display, hiding a window that Wine
# leaves to the window manager waits two seconds for a state change that
# never comes; Wine then manages its windows itself. On the user's desktop
# its window manager does that job.
key='HKCU\Software\Wine\X11 Driver'
if [[ -n $xvfb ]]; then
  wine reg add "$key" /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 {lock}>&-
else
  wine reg delete "$key" /v Managed /f </dev/null >/dev/null 2>&1 {lock}>&- || true
fi

# The first Wine programs start the prefix's services and explorer's desktop,
# which keep the standard output of whoever started them open: started here
# with nothing attached, ctest does not wait on them. The holder keeps the
# desktop from ending and restarting between tests; rundll32 returns once
# the services are up.
wine "$tools/wine-desktop-holder.exe" </dev/null >/dev/null 2>&1 {lock}>&- &
holder=$!
if ! timeout 60 wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 {lock}>&-; then
  log "Wine's services did not start"
  exit 1
fi

status=0
"$@" {lock}>&- || status=$?
exit "$status"
