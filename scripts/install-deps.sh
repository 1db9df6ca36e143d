#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left alone. Extra package names given as arguments
# are installed too (scripts that need a tool only they use pass it here).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev sqlite3
  libquazip1-qt6-dev
  libopencc-dev
  libpq-dev postgresql postgresql-contrib pgbouncer
  googletest libgtest-dev libgmock-dev
  clang-format
  clang
  fonts-noto-cjk qt6-translations-l10n
  xvfb xauth openbox
  dpkg-dev lintian desktop-file-utils appstream
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
