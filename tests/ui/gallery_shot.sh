#!/usr/bin/env bash
# Runs the gallery's --shot for a page under Xvfb and checks that a PNG of the
# page's size came out. Usage: gallery_shot.sh <melvanto_gallery> <page>
set -euo pipefail
gallery=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$gallery" --shot "$page" "$work/shot.png" >"$work/out.log" 2>&1 ||
  { cat "$work/out.log" >&2; echo "FAIL: the gallery did not write its shot" >&2; exit 1; }
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$work/shot.png")
[ "$size" = "1280 900" ] || { echo "FAIL: the shot is $size, not 1280 900" >&2; exit 1; }
echo PASS
