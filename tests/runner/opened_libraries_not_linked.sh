#!/usr/bin/env bash
# The program and the application library open libmpv, libavformat and
# libzip only when they need them: none may be among the libraries the
# dynamic loader maps at start. Usage: opened_libraries_not_linked.sh
# <program> <library>...
set -euo pipefail

for binary in "$@"; do
  libraries=$(ldd "$binary")
  # The check means something only when ldd resolved the binary's own needs.
  grep -q "libQt6Core" <<<"$libraries" || { echo "FAIL: ldd found no Qt in $binary" >&2; exit 1; }
  if grep -E "lib(mpv|avformat|zip)\." <<<"$libraries"; then
    echo "FAIL: $binary loads the lines above at start" >&2
    exit 1
  fi
done
echo "PASS"
