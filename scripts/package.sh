#!/usr/bin/env bash
# Builds a release and the Debian package lanvik_<version>_<arch>.deb from it, then installs
# that package into a throw-away root and starts it there (tests/package/install_test.sh,
# which also runs lintian, desktop-file-validate and appstreamcli validate).
#   scripts/package.sh [BUILD_DIR]     default build-release/; the package lands in BUILD_DIR/package/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-release}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DLANVIK_BUILD_TESTS=OFF
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$build/package/lanvik_${version}_$(dpkg --print-architecture).deb"
"$root/tests/package/install_test.sh" "$build"
echo "$deb"
