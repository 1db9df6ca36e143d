#!/usr/bin/env bash
# Checks that an exported RTF file opens in an ordinary word processor: exports the sample
# paper with the program's own export, lets LibreOffice Writer read the RTF back as plain
# text, and compares every question, option and explanation with the TXT export of the same
# paper. Installs LibreOffice Writer (large) on first use, so it is not part of the tests.
#   scripts/check-rtf.sh [BUILD_DIR]     default build/ (built when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
"$root/scripts/install-deps.sh" libreoffice-writer-nogui python3
[ -x "$build/src/lanvik-admin" ] || "$root/scripts/build.sh" "$build"
admin="$build/src/lanvik-admin"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$admin" init-db "$tmp/db" >/dev/null
paper=QorK26C1801
"$admin" export "$tmp/db" --paper "$paper" --user Qor "$tmp/paper.txt" >/dev/null
"$admin" export "$tmp/db" --paper "$paper" --user Qor --rtf "$tmp/paper.rtf" >/dev/null
HOME="$tmp" soffice --headless --norestore --convert-to "txt:Text (encoded):UTF8" \
  --outdir "$tmp/out" "$tmp/paper.rtf" >/dev/null 2>&1
[ -s "$tmp/out/paper.txt" ] || { echo "LibreOffice could not read the RTF export"; exit 1; }

# The sample paper has bold, coloured, subscript and superscript text; Writer must keep them.
HOME="$tmp" soffice --headless --norestore --convert-to html --outdir "$tmp/out" \
  "$tmp/paper.rtf" >/dev/null 2>&1
for mark in '<b>' '<sub>' '<sup>' 'color="#c00000"'; do
  grep -q "$mark" "$tmp/out/paper.html" || { echo "formatting lost: no $mark"; exit 1; }
done

python3 - "$tmp/paper.txt" "$tmp/out/paper.txt" <<'PY'
import re, sys
# The RTF lays a question out differently (tabs after the number, the type first), so both
# sides are compared without blanks and type tags: every line of the TXT export must be found
# in what Writer read.
def squeeze(text):
    return re.sub(r"\[[^\]]{2,4}题\]|\s+", "", text)
ours = [squeeze(l) for l in open(sys.argv[1], encoding="utf-8-sig").read().splitlines()]
ours = [l for l in ours if l and not l.startswith("---")]
read = squeeze(open(sys.argv[2], encoding="utf-8-sig").read())
missing = [l for l in ours if l not in read]
print(f"{len(ours)} lines of the TXT export; {len(missing)} not found in the RTF as read by "
      "LibreOffice Writer")
for l in missing[:10]:
    print("  missing:", l)
sys.exit(1 if missing else 0)
PY
