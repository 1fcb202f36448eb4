#!/usr/bin/env bash
# Under an X server of its own: starts the real program from a fresh home and
# shoots its window, then has the gallery shoot the whole shell on six
# routes, with the now-playing view open on each of its four tabs, the
# library of the local source without music (empty and while it scans) and
# the settings page on its MCP tab and on both sides of its Plugins tab;
# gallery_probe checks every picture against shell_probes.txt. The
# pictures are kept in <shots folder> for a look.
# Usage: shell_shots.sh <folder of the programs> <x11_window_shot> <gallery_probe> <probes.txt> <shots folder>
set -euo pipefail

bin_dir=$1
shoot=$2
probe=$3
probes=$4
shots=$5
source "$(dirname "$0")/../support/program_under_test.sh"

mkdir -p "$shots"
start_xvfb 1920x1080x24

echo "-- the program from a fresh home"
export APPDATA="$work/appdata" HOME="$work/home" LOCALAPPDATA="$work/local" XDG_CACHE_HOME="$work/cache"
mkdir -p "$APPDATA" "$HOME" "$LOCALAPPDATA" "$XDG_CACHE_HOME"
"$bin_dir/melvanto" >"$work/out.log" 2>&1 &
app_pid=$!
id=""
for _ in $(seq 300); do
  id=$(xwininfo -root -tree | awk '$2 == "\"Melvanto\":" && $3 == "(\"melvanto\"" { print $1; exit }')
  [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable" && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  id=""
  sleep 0.1
done
[ -n "$id" ] || fail "no window appeared"
# The first frames may take a moment on a busy machine: shoot until the
# picture shows the shell.
passed=""
for _ in $(seq 40); do
  if "$shoot" "$id" "$shots/start.png" 1280 900 &&
    QT_QPA_PLATFORM=offscreen "$probe" "$shots/start.png" start "$probes" >"$work/probe.log" 2>&1; then
    passed=1
    break
  fi
  sleep 0.5
done
[ -n "$passed" ] || fail "the program's window: $(cat "$work/probe.log")"
kill -TERM "$app_pid"
wait "$app_pid" || fail "the program did not end cleanly"
app_pid=""

for route in /library/albums /library/songs /library/playlists /library/artists /home /coverflow/albums \
  "/library/albums#now-playing=lyrics" "/library/albums#now-playing=comments" \
  "/library/albums#now-playing=queue" "/library/albums#now-playing=similar" \
  "/library/albums#library=empty" "/library/albums#library=scanning" \
  /search "/search#search=a" "/settings#mcp" "/settings#plugins" "/settings#plugins=official" /discover; do
  echo "-- the gallery on $route"
  file="$shots/route$(tr '/#=' ___ <<<"$route").png"
  "$bin_dir/melvanto_gallery" --shot "route:$route" "$file" >"$work/gallery.log" 2>&1 ||
    fail "the gallery wrote no shot of $route: $(cat "$work/gallery.log")"
  # On a busy machine covers can still be on their way: shoot once more after
  # a longer settle before the probes count as failed.
  if ! QT_QPA_PLATFORM=offscreen "$probe" "$file" "route:$route" "$probes" >"$work/first-probe.log" 2>&1; then
    echo "the first shot failed its probes, shooting again after a longer settle: $(cat "$work/first-probe.log")"
    MELVANTO_GALLERY_SETTLE_MS=10000 "$bin_dir/melvanto_gallery" --shot "route:$route" "$file" >"$work/gallery.log" 2>&1 ||
      fail "the gallery wrote no shot of $route: $(cat "$work/gallery.log")"
    QT_QPA_PLATFORM=offscreen "$probe" "$file" "route:$route" "$probes" || fail "the shot of $route"
  fi
done
echo "PASS"
