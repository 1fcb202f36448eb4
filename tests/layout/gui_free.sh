#!/usr/bin/env bash
# The plug-in worker and the core library use QtCore and QtNetwork only: none
# of them may load the graphical stack. Usage: gui_free.sh <binary>...
set -euo pipefail

for binary in "$@"; do
  libraries=$(ldd "$binary")
  # The check means something only when ldd resolved the binary's own needs.
  grep -q "libQt6Core" <<<"$libraries" || { echo "FAIL: ldd found no Qt in $binary" >&2; exit 1; }
  if grep -E "lib(Qt6(Gui|Widgets|Svg|DBus)|xcb)[.-]" <<<"$libraries"; then
    echo "FAIL: $binary loads the lines above" >&2
    exit 1
  fi
done
echo "PASS"
