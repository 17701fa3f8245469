#!/usr/bin/env bash
# Runs the desktop tests on private X servers with a window manager, one per
# screen size. Exits 77 (skipped) when Xvfb, openbox or the X tools are not
# installed: PELKORA_WITH_XVFB=1 bash scripts/install-deps.sh installs them.
#
#     run-on-xvfb.sh <desktop test program> <screenshot folder>
set -euo pipefail
tests=$1
shots=$2
for tool in Xvfb openbox xprop xwininfo fc-list; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (PELKORA_WITH_XVFB=1 bash scripts/install-deps.sh)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pelkora-desktop-XXXXXX")
# Everything started from here (the window manager's log and caches above
# all) writes into a private home of the run, never into the user's.
for sub in home config cache data state runtime; do
  mkdir -p "$work/$sub"
done
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data \
  XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
xvfb=
wm=
stop() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  wm=
  xvfb=
}
trap 'stop; rm -rf "$work"' EXIT

# The fonts of a bare machine, DejaVu alone: the system's fontconfig set-up
# with every other font folder refused. The tests must hold there as well as
# with a desktop's usual fonts.
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  echo '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
  echo '  <selectfont><rejectfont>'
  { fc-list --format '%{file}\n' | xargs -r -d '\n' -n1 dirname | sort -u | grep -v '/dejavu$' || true; } |
    sed 's|.*|    <glob>&/*</glob>|'
  echo '  </rejectfont></selectfont>'
  echo '</fontconfig>'
} >"$work/dejavu-only.conf"

status=0
for run in 1366x768 1024x768 1366x768:dejavu; do
  screen=${run%%:*}
  fonts=()
  name=$screen
  if [[ $run == *:dejavu ]]; then
    fonts=(FONTCONFIG_FILE="$work/dejavu-only.conf")
    name=$screen-dejavu
  fi
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 200); do
    [[ -s $work/display ]] && break
    sleep 0.05
  done
  if [[ ! -s $work/display ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=:$(head -n1 "$work/display")
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  # The window manager is up once it has claimed the screen.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "openbox did not take the screen:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
  echo "== screen $name (DISPLAY=$DISPLAY)"
  env "${fonts[@]}" QT_QPA_PLATFORM=xcb PELKORA_SCREEN=$name PELKORA_SHOTS_DIR=$shots "$tests" || status=1
  stop
done
exit $status
