#!/usr/bin/env bash
# Installs what is missing, builds and starts the program on its built-in defaults: the
# ready database made next to the program by the build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANVIK_BUILD_TESTS=OFF
exec "$root/build/src/lanvik" "$@"
