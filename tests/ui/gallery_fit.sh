#!/usr/bin/env bash
# The fit check of every page in one language: under an X server of its own
# the gallery shows each route of the view fixture (and each gallery page
# named) at the smallest window (1280 x 800) and reports every text of the
# interface's own it paints cut, every control left under the mini player and
# every widget its layout squeezes. Each fault is printed with its route and
# language, and fails the test; a route that fails is checked once more after
# a longer settle first (a busy machine may still be laying out). The pictures
# of the failing routes are kept for a look.
# Usage: gallery_fit.sh <melvanto_gallery> <messages folder> <language> <route or page>...
# (a route starts with "/", anything else names a gallery page)
set -uo pipefail
gallery=$1
messages=$2
language=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
export MELVANTO_GALLERY_LANG=$language

check() {
  local shown=$1
  [[ $shown == /* ]] && shown="route:$shown"
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$gallery" --fit "$shown" "$messages" "$2" >"$work/out.txt" 2>"$work/err.txt"
}

status=0
for route in "$@"; do
  shot="$work/shot.png"
  check "$route" "$shot"
  result=$?
  if [ $result -ne 0 ]; then
    MELVANTO_GALLERY_SETTLE_MS=6000 check "$route" "$shot"
    result=$?
  fi
  if [ $result -ne 0 ]; then
    status=1
    cat "$work/out.txt"
    [ -s "$work/out.txt" ] || { echo "FAIL: $route [$language] did not run" >&2; cat "$work/err.txt" >&2; }
    kept="${TMPDIR:-/tmp}/melvanto_fit_${language}_$(echo "$route" | tr '/#=@' '____').png"
    cp "$shot" "$kept" 2>/dev/null && echo "  (the picture is kept as $kept)"
  fi
done
[ $status -eq 0 ] && echo "PASS: $# routes fit in $language"
exit $status
