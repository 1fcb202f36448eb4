#!/usr/bin/env bash
# Starts the real program under an X server of its own and checks with the X
# tools where its window appears, its title, icon and minimum size, and that
# closing it, SIGTERM and SIGINT all end it with 0 after the orderly shut-down,
# that it raises its descriptor limit,
# while a program that cannot make its content exits with 1 and shows nothing.
# Usage: window_under_xvfb.sh <folder of the program> <x11_close_window>
set -euo pipefail

bin_dir=$1
close_window=$2
source "$(dirname "$0")/../support/program_under_test.sh"

# An X server large enough for the window at 150 %.
start_xvfb 2560x1600x24

# A fresh support folder per run.
use_home() {
  export APPDATA="$work/$1/appdata" HOME="$work/$1/home" LOCALAPPDATA="$work/$1/local"
  mkdir -p "$APPDATA" "$HOME" "$LOCALAPPDATA"
  log="$APPDATA/Melvanto/logs/app.log"
}

window_id() {
  # The main window, not Qt's 1x1 leader window of the same name.
  xwininfo -root -tree | awk '$2 == "\"Melvanto\":" && $3 == "(\"melvanto\"" { print $1; exit }'
}

# Prints the id of the mapped main window, waiting up to 20 s for it.
wait_for_window() {
  local id
  for _ in $(seq 200); do
    id=$(window_id)
    if [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable"; then
      echo "$id"
      return 0
    fi
    if ! kill -0 "$app_pid" 2>/dev/null; then
      fail "the program ended before its window appeared"
    fi
    sleep 0.1
  done
  fail "no window appeared"
}

check_geometry() {
  local id=$1 x=$2 y=$3 width=$4 height=$5 info
  info=$(xwininfo -id "$id")
  grep -q "Absolute upper-left X:  $x\$" <<<"$info" || fail "x is not $x: $info"
  grep -q "Absolute upper-left Y:  $y\$" <<<"$info" || fail "y is not $y: $info"
  grep -q "Width: $width\$" <<<"$info" || fail "width is not $width: $info"
  grep -q "Height: $height\$" <<<"$info" || fail "height is not $height: $info"
}

check_minimum_size() {
  local id=$1 width=$2 height=$3
  xprop -id "$id" WM_NORMAL_HINTS | grep -q "program specified minimum size: $width by $height" ||
    fail "minimum size is not $width x $height: $(xprop -id "$id" WM_NORMAL_HINTS)"
}

# Asks the window to close like a window manager's close button. Without a
# window manager, Qt sometimes leaves such a request waiting until the next X
# event arrives; the request is then repeated, as a user would click again.
close_through_window() {
  local id=$1
  for _ in $(seq 10); do
    "$close_window" "$id"
    for _ in $(seq 20); do
      kill -0 "$app_pid" 2>/dev/null || return 0
      sleep 0.1
    done
  done
}

start() {
  "$bin_dir/melvanto" "$@" >"$work/out.log" 2>&1 &
  app_pid=$!
}

echo "-- at 96 dpi, closed through the window"
use_home close
start a "" b
id=$(wait_for_window)
check_geometry "$id" 10 10 1440 900
check_minimum_size "$id" 1280 800
xprop -id "$id" WM_NAME | grep -q '"Melvanto"' || fail "title: $(xprop -id "$id" WM_NAME)"
# Qt hands the window manager the icon's sizes up to 128 px.
icons=$(xprop -id "$id" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*):" | tr -d '\t' | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16): Icon (24 x 24): Icon (32 x 32): Icon (48 x 48): Icon (64 x 64): Icon (128 x 128): " ] ||
  fail "window icon sizes: $icons"
first_line=$(head -n1 "$log")
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+ I Melvanto 3\.0\.0 启动（linux .+）$' <<<"$first_line" ||
  fail "first log line: $first_line"
close_through_window "$id"
expect_exit 0

echo "-- at 144 dpi (150 %), ended by SIGTERM"
use_home term
QT_SCALE_FACTOR=1.5 start
id=$(wait_for_window)
check_geometry "$id" 15 15 2160 1350
check_minimum_size "$id" 1920 1200
kill -TERM "$app_pid"
expect_exit 0

echo "-- at 120 dpi (125 %), where Qt's own coordinates cannot reach the origin"
use_home quarter
QT_SCALE_FACTOR=1.25 start
id=$(wait_for_window)
check_geometry "$id" 12 12 1800 1125
check_minimum_size "$id" 1600 1000
kill -TERM "$app_pid"
expect_exit 0

echo "-- started with a low descriptor limit, ended by SIGINT"
use_home int
# The program raises its soft limit of open descriptors to the hard limit.
"$(command -v prlimit)" --nofile=256: -- "$bin_dir/melvanto" >"$work/out.log" 2>&1 &
app_pid=$!
wait_for_window >/dev/null
read -r soft hard < <(awk '/^Max open files/ { print $4, $5 }' "/proc/$app_pid/limits")
[ "$soft" = "$hard" ] || fail "descriptor limit left at $soft of $hard"
kill -INT "$app_pid"
expect_exit 0

echo "-- without its asset folder the program cannot make its content"
use_home broken
mkdir -p "$work/broken"
cp "$bin_dir/melvanto" "$bin_dir"/libmlv_*.so "$work/broken/"
"$work/broken/melvanto" >"$work/out.log" 2>&1 &
app_pid=$!
expect_exit 1
[ -z "$(window_id)" ] || fail "a window was left"

echo "PASS"
