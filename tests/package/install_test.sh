#!/usr/bin/env bash
# Builds the Debian package from a finished build tree, installs it into a throw-away root
# with dpkg, and uses it from there: both programs' --version, `lanvik-admin init-db`, and a
# first start of `lanvik` offscreen that seeds a per-user folder from the installed template
# and reaches the main window. Checks the desktop entry, the AppStream data and lintian.
#   tests/package/install_test.sh BUILD_DIR
# Exits 77 (ctest's "skipped") with a message when this machine cannot install packages.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        SUDO=(sudo -n)
    else
        skip "installing a package needs root or password-less sudo"
    fi
fi
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps sqlite3 timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh)"
done

work="$(mktemp -d)"
trap '"${SUDO[@]}" rm -rf "$work"' EXIT

# The package, from the binaries this build made.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack"
fi
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$work/package/lanvik_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/package")"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in fonts-noto-cjk qt6-translations-l10n libqt6widgets6 libsqlite3-0 libpq5; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
# Every dependency is a real package that this machine has.
"${SUDO[@]}" dpkg --dry-run --install "$deb" >/dev/null || fail "dependencies not satisfiable"

# A clean root with its own empty package database.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The libraries come from this machine, not from the root: their dependencies are not
# installed there.
"${SUDO[@]}" env PATH="$PATH:/usr/sbin:/sbin" \
    dpkg --root="$root" --force-depends --install "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg --install"; }
"${SUDO[@]}" dpkg --root="$root" --status lanvik | grep -q '^Status: install ok installed' ||
    fail "not installed"
usr="$root/usr"

# The installed binaries are sanitizer builds in the test command; a smoke run is no leak test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

for program in lanvik lanvik-admin; do
    line="$("$usr/bin/$program" --version)"
    [[ "$line" == "$program $version ("* ]] || fail "$program --version said: $line"
done

home="$work/home"
mkdir -p "$home"
run() {
    env -u LANVIK_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" \
        XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$@"
}
mkdir -m 700 "$work/runtime"
run "$usr/bin/lanvik-admin" init-db "$work/folder" >/dev/null || fail "init-db"
[ -f "$work/folder/Marnel.mdb" ] && [ -d "$work/folder/TkPicS" ] || fail "init-db made no folder"

# Mark the installed template, so the first start shows where the user's database came from.
template="$usr/share/lanvik/Marnel.mdb"
"${SUDO[@]}" sqlite3 "$template" "UPDATE 版本表 SET 本机计数 = 41"
started="$(run timeout 120 env LANVIK_QUIT_AFTER_START=1 "$usr/bin/lanvik")" ||
    fail "lanvik did not reach its main window (exit $?)"
[[ "$started" == "started: "*"Lanvik综合培训系统"* ]] || fail "lanvik said: $started"
data="$home/.local/share/Lanvik/Lanvik"
[ -d "$data/TkPicS" ] && [ -d "$data/KsPicS" ] || fail "no per-user folder in $data"
count="$(sqlite3 "$data/Marnel.mdb" "SELECT 本机计数 FROM 版本表")"
[ "$count" = 42 ] || fail "per-user database not seeded from the template (start count $count)"

# Menu entry, icon and AppStream data.
desktop="$usr/share/applications/cn.lanvik.Lanvik.desktop"
grep -q '^Exec=lanvik$' "$desktop" || fail "desktop entry runs something else"
[ -f "$usr/share/icons/hicolor/scalable/apps/cn.lanvik.Lanvik.svg" ] || fail "no icon"
[ -f "$usr/share/man/man1/lanvik-admin.1.gz" ] || fail "no manual page"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate not installed: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$usr/share/metainfo/cn.lanvik.Lanvik.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"
else
    echo "appstreamcli not installed: AppStream data not validated"
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" 2>/dev/null || fail "lintian found errors"
else
    echo "lintian not installed: package not checked"
fi
echo "installed and started $(basename "$deb")"
