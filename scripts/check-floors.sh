#!/usr/bin/env bash
# Fails when a source file includes a header of a higher floor, or when one feature folder
# includes another. The floors, from the bottom (docs/architecture.md explains them):
#   db < app < question < records < ui < features < shell
# Feature folders sit side by side on one floor and never include each other.
#   scripts/check-floors.sh [SRC_DIR]
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

floor_of() {
  case "$1" in
    db) echo 1 ;;
    app) echo 2 ;;
    question) echo 3 ;;
    records) echo 4 ;;
    ui) echo 5 ;;
    study | practice | editing | transfer | remote | maint | netexam | stats) echo 6 ;;
    shell) echo 7 ;;
    *) echo 0 ;;
  esac
}

status=0
while IFS= read -r line; do
  file="${line%%:*}"
  rest="${line#*:}"
  lineno="${rest%%:*}"
  target="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$rest")"
  from="${file#"$src"/}"
  from="${from%%/*}"
  to="${target%%/*}"
  [ "$to" = "$target" ] && continue # a header of the same folder, included by its bare name
  [ "$from" = "$to" ] && continue
  ff="$(floor_of "$from")"
  tf="$(floor_of "$to")"
  if [ "$ff" = 0 ] || [ "$tf" = 0 ]; then
    echo "$file:$lineno: folder '$from' or '$to' has no floor; add it to scripts/check-floors.sh" >&2
    status=1
  elif [ "$tf" -gt "$ff" ]; then
    echo "$file:$lineno: $from (floor $ff) includes $target (floor $tf)" >&2
    status=1
  elif [ "$tf" = 6 ] && [ "$ff" = 6 ]; then
    echo "$file:$lineno: feature $from includes feature $target" >&2
    status=1
  fi
  # Logic files build without widgets; only windows may include ui/.
  base="$(basename "$file")"
  if [ "$to" = ui ] && [ "$ff" -lt 7 ] && [ "$from" != ui ] && [[ "$base" != Frm* ]]; then
    echo "$file:$lineno: logic file includes the widget header $target" >&2
    status=1
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$src")

if [ "$status" = 0 ]; then echo "floors: every include points down"; fi
exit "$status"
