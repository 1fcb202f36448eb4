#!/usr/bin/env bash
# Runs the gallery's --shot for a page under Xvfb and checks the picture with
# gallery_probe: its size, that it is not one flat colour, and the page's
# probes in gallery_probes.txt (a failing shot is taken once more after a
# longer settle).
# Usage: gallery_shot.sh <melvanto_gallery> <gallery_probe> <probes.txt> <page>
set -euo pipefail
gallery=$1
probe=$2
probes=$3
page=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
shoot() {
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$gallery" --shot "$page" "$work/shot.png" >"$work/out.log" 2>&1 ||
    { cat "$work/out.log" >&2; echo "FAIL: the gallery did not write its shot" >&2; exit 1; }
}
shoot
# On a busy machine pictures and entrances can still be on their way after
# the usual settling time: a page whose probes fail is shot once more after a
# longer one before the test fails.
if ! QT_QPA_PLATFORM=offscreen "$probe" "$work/shot.png" "$page" "$probes" 2>"$work/first.log"; then
  echo "The first shot failed its probes; shooting again after a longer settle:" >&2
  cat "$work/first.log" >&2
  MELVANTO_GALLERY_SETTLE_MS=10000 shoot
fi
if ! QT_QPA_PLATFORM=offscreen "$probe" "$work/shot.png" "$page" "$probes"; then
  # Keep the picture for a look when a probe fails.
  kept="${TMPDIR:-/tmp}/melvanto_gallery_failed_${page}.png"
  cp "$work/shot.png" "$kept" && echo "The shot is kept as $kept" >&2
  exit 1
fi
