#!/usr/bin/env bash
# The gallery's pages, its --help, the README's list of pages and the probe
# table of the screenshot tests name the same pages.
# Usage: gallery_pages.sh <melvanto_gallery> <README.md> <probes.txt>
set -euo pipefail
gallery=$1
readme=$2
probes=$3
listed=$("$gallery" --list | sort)
help=$("$gallery" --help)
grep -q '^Usage:' <<<"$help" || { echo "FAIL: --help prints no usage" >&2; exit 1; }
status=0
for page in $listed; do
  grep -Eq "^  $page +[a-z]" <<<"$help" || { echo "FAIL: --help does not describe the page $page" >&2; status=1; }
done
# The README's table of pages: rows "| `name` | what it shows |" after "The pages:".
in_readme=$(awk '/^The gallery.s pages:/ {on=1; next} on && /^\| `/ {print} on && /^$/ && seen {exit} on && /^\|/ {seen=1}' "$readme" |
  sed -E 's/^\| `([^`]+)`.*/\1/' | sort)
in_probes=$(grep -Ev '^(#|$)' "$probes" | awk '{print $1}' | sort -u)
[ "$listed" = "$in_readme" ] || {
  echo "FAIL: the README lists other pages than the gallery:" >&2
  diff <(echo "$listed") <(echo "$in_readme") >&2 || true
  status=1
}
[ "$listed" = "$in_probes" ] || {
  echo "FAIL: the probe table names other pages than the gallery:" >&2
  diff <(echo "$listed") <(echo "$in_probes") >&2 || true
  status=1
}
[ $status -eq 0 ] && echo PASS
exit $status
