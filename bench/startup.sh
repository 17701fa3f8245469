#!/usr/bin/env bash
# Start-up benchmark: how long the program takes from its start until its
# main window is on the screen, beside a minimal Qt Widgets window
# (bench/startup/MinimalWindow) started the same way. The two are started in
# turn on a private Xvfb screen of 1366x768, RUNS times each, with a history
# of no counts (a second start: the database exists) and of 50,000 counts,
# and once more on a first start (no database yet, new settings).
#
# A window counts as shown when the X server maps it; the script sees that
# from the outside (xev on the root window), so the program needs no switch
# of its own. Each process is ended once its window is mapped.
#
#     bash bench/startup.sh [build folder]      (default: build)
#
# Environment: RUNS (default 5). Needs Xvfb, xev (x11-utils) and stdbuf
# (coreutils); install them with PELKORA_WITH_XVFB=1 bash scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${RUNS:-5}
program=$build/pelkora
minimal=$build/bench/startup/MinimalWindow
maker=$build/bench/startup/MakeStartupHistory
for f in "$program" "$minimal" "$maker"; do
  [[ -x $f ]] || { echo "missing $f: build first (cmake --build $build)" >&2; exit 1; }
done
for t in Xvfb xev stdbuf; do
  command -v "$t" >/dev/null || { echo "missing $t: PELKORA_WITH_XVFB=1 bash scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pelkora-startup-XXXXXX")
xvfb_pid=
cleanup() {
  [[ -n ${XEV_PID:-} ]] && kill "$XEV_PID" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A screen of our own: Xvfb picks a free display number and tells it.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb LANG=en_US.UTF-8
unset LC_ALL LANGUAGE

# The root window's events, one line at a time as they happen.
coproc XEV { exec stdbuf -oL xev -root -event substructure; }
sleep 0.3

# Reads and drops the events already waiting.
drain() {
  local line
  while read -r -t 0.2 line <&"${XEV[0]}"; do :; done
}

# A private home for the program: settings, history, event log, runtime folder.
make_home() {
  local home=$1
  mkdir -p "$home/config" "$home/data" "$home/state" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
}

# Runs a command with the home's folders until its first window is mapped;
# prints the milliseconds that took.
time_to_window() {
  local home=$1
  shift
  drain
  local t0 t1 line pid
  t0=$EPOCHREALTIME
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
    XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime "$@" >/dev/null 2>&1 &
  pid=$!
  while read -r -t 30 line <&"${XEV[0]}"; do
    [[ $line == MapNotify* ]] && break
  done
  t1=$EPOCHREALTIME
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A run that was ended leaves its single-instance lock; a user's next start
  # would find none.
  rm -rf "$home/runtime/pelkora"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One case: RUNS pairs, program then minimal window; prints the medians and
# the median of the pairs' ratios. fresh=1 starts every program run from an
# empty home.
run_case() {
  local name=$1 home=$2 fresh=$3
  local p m ps=() ms=() rs=()
  # One unmeasured start of each, for the file cache.
  time_to_window "$work/minimal" "$minimal" >/dev/null
  [[ $fresh == 1 ]] || time_to_window "$home" "$program" >/dev/null
  for _ in $(seq "$runs"); do
    if [[ $fresh == 1 ]]; then
      rm -rf "$home"
      make_home "$home"
    fi
    p=$(time_to_window "$home" "$program")
    m=$(time_to_window "$work/minimal" "$minimal")
    ps+=("$p")
    ms+=("$m")
    rs+=("$(awk -v a="$p" -v b="$m" 'BEGIN { printf "%.3f", a / b }')")
  done
  printf '%-28s %10s %10s %8s   (program runs: %s)\n' "$name" \
    "$(printf '%s\n' "${ps[@]}" | median)" "$(printf '%s\n' "${ms[@]}" | median)" \
    "$(printf '%s\n' "${rs[@]}" | median)" "${ps[*]}"
}

make_home "$work/minimal"
make_home "$work/empty"
make_home "$work/large"
mkdir -p "$work/large/data/Vontaro - Pelkora"
"$maker" "$work/large/data/Vontaro - Pelkora/VNT_pelkora_db.plkradb" 50000 >/dev/null

echo "Start-up until the window is mapped, ms (median of $runs runs), Xvfb 1366x768"
printf '%-28s %10s %10s %8s\n' "history" "pelkora" "minimal" "ratio"
run_case "no counts (second start)" "$work/empty" 0
run_case "50,000 counts" "$work/large" 0
run_case "first start (no database)" "$work/first" 1
