#!/usr/bin/env bash
# Runs the gallery's --shot for a page under Xvfb and checks the picture with
# gallery_probe: its size, that it is not one flat colour, and the page's
# probes in gallery_probes.txt.
# Usage: gallery_shot.sh <melvanto_gallery> <gallery_probe> <probes.txt> <page>
set -euo pipefail
gallery=$1
probe=$2
probes=$3
page=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$gallery" --shot "$page" "$work/shot.png" >"$work/out.log" 2>&1 ||
  { cat "$work/out.log" >&2; echo "FAIL: the gallery did not write its shot" >&2; exit 1; }
if ! QT_QPA_PLATFORM=offscreen "$probe" "$work/shot.png" "$page" "$probes"; then
  # Keep the picture for a look when a probe fails.
  kept="${TMPDIR:-/tmp}/melvanto_gallery_failed_${page}.png"
  cp "$work/shot.png" "$kept" && echo "The shot is kept as $kept" >&2
  exit 1
fi
