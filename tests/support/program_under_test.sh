# Sourced by the scripts that run the real program. Gives them a scratch
# folder `$work`, removed at exit with the program (`$app_pid`) and the X server
# (`$xvfb_pid`) still running; `fail`; an X server of their own; and the wait
# for the program's end with its exit code.

work=$(mktemp -d)
app_pid=""
xvfb_pid=""

cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Says what failed, shows what the program wrote to $work/out.log and to the
# log file in $log (when the script names one), and exits 1.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/out.log" ]; then
    echo "-- output" >&2
    cat "$work/out.log" >&2
  fi
  if [ -n "${log:-}" ] && [ -s "$log" ]; then
    echo "-- log" >&2
    cat "$log" >&2
  fi
  exit 1
}

# Starts an X server of the given screen size ("1920x1080x24") and points the
# program at it with no scaling, no audio device and no session bus.
# -noreset: the server stays up between runs, when it has no client.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  export MELVANTO_AUDIO_OUTPUT=null
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS DBUS_SESSION_BUS_ADDRESS
}

# Shows where each thread of the program stands, for a program that hangs
# (when gdb is there to ask).
show_threads() {
  command -v gdb >/dev/null 2>&1 || return 0
  echo "-- threads" >&2
  timeout 60 gdb -p "$app_pid" -batch -ex "thread apply all bt" >&2 2>&1 || true
}

# Waits for the program to end (a hang only reaches the 30 s bound) and checks
# its exit code.
expect_exit() {
  local expected=$1 code=0
  for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    show_threads
    fail "the program did not end"
  fi
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected"
}
