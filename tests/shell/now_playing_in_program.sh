#!/usr/bin/env bash
# Under an X server of its own: starts the real program from a fresh home
# whose music folder holds one generated WAV tone with a timed .lrc beside
# it, has it play the tone and open the now-playing view through its MCP
# endpoint, and checks that the tone plays and that the window shows the view
# over the shell (shot and probed with shell_probes.txt, "now-playing").
# Usage: now_playing_in_program.sh <folder of the programs> <x11_window_shot> <gallery_probe> <probes.txt> <shots folder>
set -euo pipefail

bin_dir=$1
shoot=$2
probe=$3
probes=$4
shots=$5
source "$(dirname "$0")/../support/program_under_test.sh"

mkdir -p "$shots"
start_xvfb 1920x1080x24

export APPDATA="$work/appdata" HOME="$work/home" LOCALAPPDATA="$work/local" XDG_CACHE_HOME="$work/cache"
support="$APPDATA/Melvanto"
log="$support/logs/app.log"
music="$work/music"
mkdir -p "$support" "$HOME" "$LOCALAPPDATA" "$XDG_CACHE_HOME" "$music"

# A 40 s tone of 440 Hz, 8 kHz mono, titled in its RIFF INFO chunk.
/usr/bin/python3 - "$music/tone.wav" <<'PY'
import math, struct, sys
rate, seconds = 8000, 40
frames = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate))) for i in range(rate * seconds))
def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
title = b"Generated Tone\0"
info = chunk(b"LIST", b"INFO" + chunk(b"INAM", title) + chunk(b"IART", b"Test Bench\0"))
fmt = chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16))
body = b"WAVE" + fmt + chunk(b"data", frames) + info
open(sys.argv[1], "wb").write(chunk(b"RIFF", body))
PY
lines=""
for s in $(seq 0 4 36); do lines+=$(printf '[00:%02d.00]Line at %d seconds\n' "$s" "$s")$'\n'; done
printf '%s' "$lines" >"$music/tone.lrc"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf '{"musicFolders":["%s"],"mcp":{"enabled":true,"port":%s,"lazyLoading":false}}' "$music" "$port" \
  >"$support/prefs.json"

"$bin_dir/melvanto" >"$work/out.log" 2>&1 &
app_pid=$!

session=""
# Posts one JSON-RPC request to the endpoint and prints the answer's result.
rpc() {
  local body
  body=$(curl -sS -D "$work/headers" -H "Content-Type: application/json" \
    -H "Accept: application/json, text/event-stream" ${session:+-H "Mcp-Session-Id: $session"} \
    --data "$1" "http://127.0.0.1:$port/mcp") || return 1
  # An event-stream answer carries the message on its data line.
  if grep -q '^data:' <<<"$body"; then body=$(sed -n 's/^data: //p' <<<"$body" | tail -n1); fi
  jq -e '.result' <<<"$body"
}
call() {
  rpc "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"$1\",\"arguments\":$2}}" |
    jq -r '.content[0].text'
}

for _ in $(seq 300); do
  rpc '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"test","version":"1"}}}' \
    >/dev/null 2>&1 && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
session=$(tr -d '\r' <"$work/headers" | awk -F': ' 'tolower($1) == "mcp-session-id" { print $2 }')
[ -n "$session" ] || fail "no MCP session"
rpc '{"jsonrpc":"2.0","method":"notifications/initialized"}' >/dev/null 2>&1 || true

# The scan finds the tone; play it.
played=""
for _ in $(seq 100); do
  answer=$(call play_tracks '{"query":"Generated Tone"}' 2>/dev/null || true)
  if grep -q "Generated Tone" <<<"$answer"; then
    played=1
    break
  fi
  sleep 0.2
done
[ -n "$played" ] || fail "the tone was not played: $answer"
call navigate_to '{"nowPlaying":true,"npTab":"lyrics"}' >"$work/navigate.json" || fail "navigate_to failed"
jq -e '.nowPlaying == true' "$work/navigate.json" >/dev/null || fail "the view did not open: $(cat "$work/navigate.json")"

# It plays: the position moves on.
moving=""
for _ in $(seq 100); do
  position=$(call get_now_playing '{}' | jq -r '.position' 2>/dev/null || echo 0)
  if awk "BEGIN { exit !($position > 1.5) }"; then
    moving=1
    break
  fi
  sleep 0.1
done
[ -n "$moving" ] || fail "the position did not move: $(call get_now_playing '{}')"

id=$(xwininfo -root -tree | awk '$2 == "\"Melvanto\":" && $3 == "(\"melvanto\"" { print $1; exit }')
[ -n "$id" ] || fail "no window"
# The slide up and the cover's tone take a moment: shoot until the view shows.
passed=""
for _ in $(seq 40); do
  if "$shoot" "$id" "$shots/now_playing.png" 1280 900 &&
    QT_QPA_PLATFORM=offscreen "$probe" "$shots/now_playing.png" now-playing "$probes" >"$work/probe.log" 2>&1; then
    passed=1
    break
  fi
  sleep 0.5
done
[ -n "$passed" ] || fail "the now-playing view: $(cat "$work/probe.log")"

kill -TERM "$app_pid"
expect_exit 0
echo "PASS"
