#!/usr/bin/env bash
# Pictures of the main window, the study view on a picture question, the practice test
# windows, the editors, the import/export window and the smart import's preview, the remote
# account, version and paper sharing windows, the examinee login, the exam window and the
# exam administration windows, made under a virtual X display with a window manager
# (openbox: windows get title bars and really maximise) and the CJK font.
#
# Usage: scripts/screenshots.sh [build-dir] [out-dir]
#   LANVIK_SCREENSHOT_SIZE      the screen, 1366x768 (default, the common laptop), 1024x768,
#                               1920x1080 ...; another size than the default adds "-WxH" to
#                               every picture's name
#   LANVIK_SCREENSHOT_PALETTES  "light dark" (default), "light" or "dark"; the dark palette
#                               pictures (names ending in "-dark") are made of the main
#                               window, the study view, the practice test and the editors
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$here/docs/screenshots}"
size="${LANVIK_SCREENSHOT_SIZE:-1366x768}"
palettes="${LANVIK_SCREENSHOT_PALETTES:-light dark}"
if ! [[ "$size" =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "LANVIK_SCREENSHOT_SIZE must be WIDTHxHEIGHT, e.g. 1024x768" >&2
  exit 2
fi
mkdir -p "$out"
if [ ! -x "$build/tests/test_study" ] || [ ! -x "$build/tests/test_practice" ] ||
   [ ! -x "$build/tests/test_editing" ] || [ ! -x "$build/tests/test_transfer" ] ||
   [ ! -x "$build/tests/test_shell" ]; then
  cmake -S "$here" -B "$build" -G Ninja
  cmake --build "$build" -j2 --target test_study test_practice test_editing test_transfer test_shell
fi
size_suffix=""
if [ "$size" != "1366x768" ]; then size_suffix="-$size"; fi
export LANVIK_SCREENSHOT_DIR="$out" LC_ALL=C.UTF-8

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found (scripts/install-deps.sh installs it); using the offscreen platform" >&2
fi
if ! command -v openbox >/dev/null 2>&1; then
  echo "openbox not found (scripts/install-deps.sh installs it); pictures without a window manager" >&2
fi

# Runs inside the virtual display (a script of its own: xvfb-run is a POSIX shell script,
# which passes no shell functions on): the window manager first, once it has taken the
# screen, then the test; the window manager ends with it.
in_display='
  wm=""
  if command -v openbox >/dev/null 2>&1; then
    log="$(mktemp)"
    for _attempt in 1 2 3; do
      openbox --sm-disable >"$log" 2>&1 &
      wm=$!
      for _ in $(seq 50); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break 2; fi
        sleep 0.1
      done
      kill "$wm" 2>/dev/null || true
      wait "$wm" 2>/dev/null || true
      wm=""
    done
    if [ -z "$wm" ]; then
      echo "openbox did not start; pictures without a window manager:" >&2
      cat "$log" >&2
    fi
    rm -f "$log"
  fi
  rc=0
  "$@" || rc=$?
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  exit "$rc"
'

# shoot PALETTE TEST FILTER
shoot() {
  local palette="$1" test="$2" filter="$3" suffix="$size_suffix"
  if [ "$palette" = dark ]; then suffix="$suffix-dark"; fi
  local env=(LANVIK_SCREENSHOT_PALETTE="$palette" LANVIK_SCREENSHOT_SUFFIX="$suffix")
  if command -v xvfb-run >/dev/null 2>&1; then
    env "${env[@]}" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${size}x24" \
      bash -c "$in_display" _ "$build/tests/$test" --gtest_filter="$filter"
  else
    env "${env[@]}" QT_QPA_PLATFORM=offscreen "$build/tests/$test" --gtest_filter="$filter"
  fi
}

for palette in $palettes; do
  shoot "$palette" test_shell 'FrmLoginTest.Screenshots'
  shoot "$palette" test_practice 'FrmSetKSTest.Screenshots'
  shoot "$palette" test_editing 'EditorScreenshots.Screenshots'
  if [ "$palette" = dark ]; then continue; fi
  shoot light test_transfer 'TransferScreenshots.Screenshots'
  shoot light test_study 'StudyHands.Screenshots'
  if [ -x "$build/tests/test_stats" ]; then
    shoot light test_stats 'Stats.Screenshots'
    shoot light test_study 'StudyHistory.ReviewScreenshots'
  fi
  # The remote windows need the throw-away server (scripts/pg-local.sh env); skipped without it.
  if [ -x "$build/tests/test_remote" ]; then
    shoot light test_remote 'RemoteScreenshots.Screenshots'
    shoot light test_remote 'SharingWindows.Screenshots'
  fi
  if [ -x "$build/tests/test_netexam" ]; then
    shoot light test_netexam 'ExamAdminWindows.Screenshots'
    shoot light test_netexam 'ExamScreenshots.Screenshots'
  fi
done
ls -l "$out"
