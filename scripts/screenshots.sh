#!/usr/bin/env bash
# Pictures of the main window and of the study view on a picture question, made under a
# virtual X display with the CJK font. Usage: scripts/screenshots.sh [build-dir] [out-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$here/docs/screenshots}"
mkdir -p "$out"
if [ ! -x "$build/tests/test_study" ]; then
  cmake -S "$here" -B "$build" -G Ninja
  cmake --build "$build" -j2 --target test_study
fi
export LANVIK_SCREENSHOT_DIR="$out" LC_ALL=C.UTF-8
filter='FrmLoginTest.Screenshots'
if command -v xvfb-run >/dev/null 2>&1; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
    "$build/tests/test_study" --gtest_filter="$filter"
else
  echo "xvfb-run not found (scripts/install-deps.sh installs it); using the offscreen platform" >&2
  QT_QPA_PLATFORM=offscreen "$build/tests/test_study" --gtest_filter="$filter"
fi
ls -l "$out"
