#!/usr/bin/env bash
# The desktop run writes nothing into the home or the temporary folder of
# whoever runs it: run-on-xvfb.sh, with a stand-in for the test program,
# runs under a fresh HOME and TMPDIR that must be empty afterwards.
# Exits 77 (skipped) when the desktop run is skipped.
#
#     leaves-no-files.sh <run-on-xvfb.sh>
set -euo pipefail
script=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir "$root/home" "$root/tmp"
status=0
HOME=$root/home TMPDIR=$root/tmp bash "$script" true "$root/shots" >"$root/run.log" 2>&1 || status=$?
if ((status == 77)); then
  cat "$root/run.log"
  exit 77
fi
if ((status != 0)); then
  echo "The desktop run failed ($status):" >&2
  cat "$root/run.log" >&2
  exit 1
fi
left=$(find "$root/home" "$root/tmp" -mindepth 1)
if [[ -n $left ]]; then
  echo "The desktop run left these behind:" >&2
  echo "$left" >&2
  exit 1
fi
