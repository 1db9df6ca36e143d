#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, starts a throw-away PostgreSQL server on loopback, and runs
# every test. The server is stopped and removed afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LANVIK_TEST_BUILD:-$root/build-test}"
"$root/scripts/install-deps.sh"
"$root/scripts/check-floors.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DLANVIK_WERROR=ON -DLANVIK_SANITIZE=ON

export LANVIK_ADMIN="$build/src/lanvik-admin"
export LANVIK_PG_DIR="${LANVIK_PG_DIR:-$build/pg}"
"$root/scripts/pg-local.sh" stop >/dev/null 2>&1 || true
"$root/scripts/pg-local.sh" start
trap '"$root/scripts/pg-local.sh" stop >/dev/null 2>&1 || true' EXIT
eval "$("$root/scripts/pg-local.sh" env)"
"$root/scripts/pg-local.sh" selftest

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

# Short runs of the fuzz targets over the question file and smart readers (scripts/fuzz.sh runs them longer).
LANVIK_FUZZ_DIR="$build/fuzz" "$root/scripts/fuzz.sh" "${LANVIK_FUZZ_SECONDS:-20}"
