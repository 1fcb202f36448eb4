#!/usr/bin/env bash
# Starts the real program with a plug-in in its plug-ins folder and that
# plug-in saved as the chosen source: the plug-in's worker starts, its console
# lines reach the log, and SIGTERM still ends the program with 0 after the
# worker has been closed.
# Usage: plugin_in_program.sh <folder of the program> <plug-in folder>
set -euo pipefail

bin_dir=$1
fixture=$2
source "$(dirname "$0")/../support/program_under_test.sh"

export APPDATA="$work/appdata" HOME="$work/home" LOCALAPPDATA="$work/local"
export QT_QPA_PLATFORM=offscreen MELVANTO_AUDIO_OUTPUT=null
unset DBUS_SESSION_BUS_ADDRESS
support="$APPDATA/Melvanto"
log="$support/logs/app.log"

mkdir -p "$support/plugins" "$HOME" "$LOCALAPPDATA"
cp -r "$fixture" "$support/plugins/console"
printf '{"source":"console"}' >"$support/prefs.json"

"$bin_dir/melvanto" >"$work/out.log" 2>&1 &
app_pid=$!

loaded="[plugin console] log: console plugin loaded"
for _ in $(seq 300); do
  grep -qF "$loaded" "$log" 2>/dev/null && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
  sleep 0.1
done
grep -qF "$loaded" "$log" || fail "the plug-in's console line is not in the log"
grep -qF "[plugin console] warn: a warning from the plug-in" "$log" || fail "the warning is not in the log"
# The worker is a child process named after the plug-in.
worker=$(pgrep -P "$app_pid" -x "plugin:console" || true)
[ -n "$worker" ] || fail "no worker process"

kill -TERM "$app_pid"
# The wait is far beyond the worker's close bound: only a hang reaches it.
expect_exit 0
for _ in $(seq 50); do
  kill -0 "$worker" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$worker" 2>/dev/null && fail "the worker outlived the program"

echo "PASS"
