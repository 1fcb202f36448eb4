#!/usr/bin/env bash
# Sends SIGTERM to the real program the moment it shows a sign of life (its
# stop handler in place, or the first line of its log), twenty times in a row:
# a stop request during the start must end it the orderly way, with 0, every
# time.
# Usage: stop_at_start.sh <folder of the program>
set -euo pipefail

bin_dir=$1
program=$(readlink -f "$bin_dir/melvanto")
source "$(dirname "$0")/../support/program_under_test.sh"

export QT_QPA_PLATFORM=offscreen MELVANTO_AUDIO_OUTPUT=null
unset DBUS_SESSION_BUS_ADDRESS

# Whether the program catches SIGTERM (bit 15 of the caught-signal mask). Until
# its exec the child is still this shell, which catches SIGTERM itself.
catches_term() {
  local mask
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$program" ] || return 1
  mask=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}

for run in $(seq 20); do
  echo "-- run $run"
  export APPDATA="$work/$run/appdata" HOME="$work/$run/home" LOCALAPPDATA="$work/$run/local"
  mkdir -p "$APPDATA" "$HOME" "$LOCALAPPDATA"
  log="$APPDATA/Melvanto/logs/app.log"
  "$program" >"$work/out.log" 2>&1 &
  app_pid=$!
  started=""
  for _ in $(seq 20000); do
    if catches_term "$app_pid" || [ -s "$log" ]; then
      started=yes
      break
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "run $run: the program ended before the stop request"
    sleep 0.001
  done
  [ -n "$started" ] || fail "run $run: no sign of the program's start"
  kill -TERM "$app_pid"
  expect_exit 0
done
echo "PASS"
