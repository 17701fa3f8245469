#!/usr/bin/env bash
# Installs the Debian 12 packages the program needs to build, test and run,
# when any of them is missing. Used by scripts/run.sh, scripts/test.sh and CI.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libsqlite3-dev libcrypto++-dev zlib1g-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 zip unzip  # the benchmarks run beside them
  xdg-utils locales-all fonts-dejavu-core poppler-utils qt6-translations-l10n
  qt6-l10n-tools  # lrelease compiles the Russian window texts; lupdate keeps them in step
)
# A private X server with a window manager and the X tools: the desktop test
# (skipped without them), the start-up benchmark, screenshots, and the run
# command on a machine without a display. The tests also get the fonts a
# desktop usually has besides DejaVu (the fallback font the printing system
# brings, the X11 bitmap fonts), so that they see what users have; one desktop
# run is made with DejaVu alone.
if [[ "${PELKORA_WITH_XVFB:-0}" == 1 ]]; then
  packages+=(xvfb xauth openbox x11-utils fontconfig fonts-droid-fallback xfonts-base)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
