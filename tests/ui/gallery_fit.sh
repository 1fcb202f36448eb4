#!/usr/bin/env bash
# The fit check of every page in one language: under an X server of its own
# the gallery shows each route of the view fixture (and each gallery page
# named) at the smallest window (1280 x 800), all in one run, and reports
# every text of the interface's own it paints cut, every control left under
# the mini player and every widget its layout squeezes. Each fault is printed
# with its route and language, and fails the test; a route that did not fit
# (or was not reached) is checked once more on its own after a longer settle
# (a busy machine may still be laying out). The pictures of the failing
# routes are kept for a look.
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

shown=()
for route in "$@"; do
  [[ $route == /* ]] && shown+=("route:$route") || shown+=("$route")
done

# check <pictures folder> <page>...
check() {
  local pictures=$1
  shift
  rm -rf "$pictures" && mkdir -p "$pictures"
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$gallery" --fit "$messages" "$pictures" "$@" >"$work/out.txt" 2>"$work/err.txt"
}

check "$work/all" "${shown[@]}"
status=0
for page in "${shown[@]}"; do
  grep -qxF "$page [$language] fits" "$work/out.txt" && continue
  MELVANTO_GALLERY_SETTLE_MS=6000 check "$work/one" "$page"
  grep -qxF "$page [$language] fits" "$work/out.txt" && continue
  status=1
  grep -vxF "$page [$language] fits" "$work/out.txt"
  [ -s "$work/out.txt" ] || { echo "FAIL: $page [$language] did not run" >&2; cat "$work/err.txt" >&2; }
  picture=$(ls "$work"/one/*.png 2>/dev/null | head -1)
  if [ -n "$picture" ]; then
    kept="${TMPDIR:-/tmp}/melvanto_fit_${language}_$(basename "$picture")"
    mv "$picture" "$kept" && echo "  (the picture is kept as $kept)"
  fi
done
[ $status -eq 0 ] && echo "PASS: $# routes fit in $language"
exit $status
