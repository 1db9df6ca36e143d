#!/usr/bin/env bash
# Pictures of the main window, the study view on a picture question, the practice test
# windows, the editors, the import/export window and the smart import's preview, the remote
# account, version and paper sharing windows, the examinee login, the exam window and the
# exam administration windows, made under a virtual X display with the CJK font. Usage: scripts/screenshots.sh [build-dir] [out-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
out="${2:-$here/docs/screenshots}"
mkdir -p "$out"
if [ ! -x "$build/tests/test_study" ] || [ ! -x "$build/tests/test_practice" ] ||
   [ ! -x "$build/tests/test_editing" ] || [ ! -x "$build/tests/test_transfer" ]; then
  cmake -S "$here" -B "$build" -G Ninja
  cmake --build "$build" -j2 --target test_study test_practice test_editing test_transfer
fi
export LANVIK_SCREENSHOT_DIR="$out" LC_ALL=C.UTF-8
shoot() {
  local test="$1" filter="$2"
  if command -v xvfb-run >/dev/null 2>&1; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
      "$build/tests/$test" --gtest_filter="$filter"
  else
    echo "xvfb-run not found (scripts/install-deps.sh installs it); using the offscreen platform" >&2
    QT_QPA_PLATFORM=offscreen "$build/tests/$test" --gtest_filter="$filter"
  fi
}
shoot test_study 'FrmLoginTest.Screenshots'
shoot test_practice 'FrmSetKSTest.Screenshots'
shoot test_editing 'EditorScreenshots.Screenshots'
shoot test_transfer 'TransferScreenshots.Screenshots'
if [ -x "$build/tests/test_stats" ]; then
  shoot test_stats 'Stats.Screenshots'
  shoot test_study 'StudyHistory.ReviewScreenshots'
fi
# The remote windows need the throw-away server (scripts/pg-local.sh env); skipped without it.
if [ -x "$build/tests/test_remote" ]; then
  shoot test_remote 'RemoteScreenshots.Screenshots'
  shoot test_remote 'SharingWindows.Screenshots'
fi
if [ -x "$build/tests/test_netexam" ]; then
  shoot test_netexam 'ExamAdminWindows.Screenshots'
  shoot test_netexam 'ExamScreenshots.Screenshots'
fi
ls -l "$out"
