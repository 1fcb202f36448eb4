#!/usr/bin/env bash
# Under an X server of its own: starts the real program from a fresh home
# whose Music folder holds generated tagged files (two albums), and checks
# that the window shows the library's albums tab once the first scan is done
# (shot and probed with shell_probes.txt, "library-scanned").
# Usage: library_in_program.sh <folder of the programs> <x11_window_shot> <gallery_probe> <probes.txt> <shots folder>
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
log="$APPDATA/Melvanto/logs/app.log"
mkdir -p "$APPDATA" "$HOME/Music" "$LOCALAPPDATA" "$XDG_CACHE_HOME"

# Two albums of three short tones each, tagged in their RIFF INFO chunks
# (title, artist, album, track number).
/usr/bin/python3 - "$HOME/Music" <<'PY'
import math, os, struct, sys
root = sys.argv[1]
rate = 8000
def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")
def text(value):
    return value.encode("utf-8") + b"\0"
for album, artist, pitch in (("Harbour Demos", "Mira Holm", 440), ("Night Ferry", "Lumen Drift", 330)):
    folder = os.path.join(root, album)
    os.makedirs(folder)
    for number in range(1, 4):
        frames = b"".join(struct.pack("<h", int(6000 * math.sin(2 * math.pi * pitch * number * i / rate)))
                          for i in range(rate))
        info = chunk(b"LIST", b"INFO" + chunk(b"INAM", text(f"{album} {number}")) + chunk(b"IART", text(artist))
                     + chunk(b"IPRD", text(album)) + chunk(b"IPRT", text(str(number))))
        fmt = chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16))
        body = b"WAVE" + fmt + chunk(b"data", frames) + info
        with open(os.path.join(folder, f"{number:02d}.wav"), "wb") as out:
            out.write(chunk(b"RIFF", body))
PY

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
# The scan and the shelf's rise take a moment on a busy machine: shoot until
# the picture shows the albums tab.
passed=""
for _ in $(seq 60); do
  if "$shoot" "$id" "$shots/library_scanned.png" 1280 900 &&
    QT_QPA_PLATFORM=offscreen "$probe" "$shots/library_scanned.png" library-scanned "$probes" >"$work/probe.log" 2>&1; then
    passed=1
    break
  fi
  sleep 0.5
done
[ -n "$passed" ] || fail "the albums tab after the scan: $(cat "$work/probe.log")"
kill -TERM "$app_pid"
expect_exit 0
echo "PASS"
