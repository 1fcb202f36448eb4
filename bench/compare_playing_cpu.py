#!/usr/bin/env python3
"""Runs bench_playing_cpu and then audacious on the same track, through the
same PulseAudio server and through an output that plays silently in real time,
and prints audacious's CPU time and wake-ups per second by thread in the
bench's format, so the two can be compared line by line.

The PulseAudio server is the one running, else a daemon of this script's own
with a null sink in a folder of its own. audacious plays with a settings
folder of its own, in its Qt window on the offscreen platform (as the bench
shows the program) and headless; its silent output is SDL's dummy driver.
Nothing is installed: without audacious (Debian: apt-get install audacious)
or PulseAudio (apt-get install pulseaudio pulseaudio-utils) those runs are
skipped and the script says so.

Usage: bench/compare_playing_cpu.py [seconds per state, default 30] [--build DIR]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

WARM_UP_SECONDS = 3


def thread_use(pid):
    """Per thread id: (name, CPU ms so far, context switches so far)."""
    use = {}
    tasks = Path(f"/proc/{pid}/task")
    for task in tasks.iterdir():
        try:
            name = (task / "comm").read_text().strip()
            cpu_ms = int((task / "schedstat").read_text().split()[0]) / 1e6
            switches = 0
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    switches += int(line.split(":")[1])
        except (FileNotFoundError, ProcessLookupError):
            continue
        use[task.name] = (name, cpu_ms, switches)
    return use


def measure(pid, label, seconds):
    before = thread_use(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_use(pid)
    elapsed = time.monotonic() - start
    groups = {}
    for tid, (name, cpu_ms, switches) in after.items():
        _, cpu0, switches0 = before.get(tid, (name, 0.0, 0))
        key = "main thread" if tid == str(pid) else name
        threads, cpu, wakes = groups.get(key, (0, 0.0, 0))
        groups[key] = (threads + 1, cpu + cpu_ms - cpu0, wakes + switches - switches0)
    total_cpu = sum(g[1] for g in groups.values())
    total_wakes = sum(g[2] for g in groups.values())
    print(f"{label}: {total_cpu / elapsed:.2f} ms CPU/s, {total_wakes / elapsed:.1f} wake-ups/s")
    for key in sorted(groups):
        threads, cpu, wakes = groups[key]
        if cpu <= 0.005 * elapsed and wakes == 0:
            continue
        line = f"  {key:<24}{cpu / elapsed:8.2f} ms CPU/s {wakes / elapsed:8.1f} wake-ups/s"
        if threads > 1:
            line += f" ({threads} threads)"
        print(line)
    sys.stdout.flush()


def pulse_answers(env):
    try:
        return subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=5).returncode == 0
    except (FileNotFoundError, subprocess.TimeoutExpired):
        return False


def start_pulse(folder, env):
    """A daemon of our own with a null sink; returns it, or None."""
    if not shutil.which("pulseaudio"):
        return None
    socket = folder / "native"
    daemon_env = dict(env, HOME=str(folder), XDG_CONFIG_HOME=str(folder / "config"), XDG_RUNTIME_DIR=str(folder),
                      PULSE_RUNTIME_PATH=str(folder / "runtime"), PULSE_STATE_PATH=str(folder / "state"))
    with open(folder / "daemon.log", "wb") as log:
        daemon = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--system=no",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}",
             "--load=module-null-sink sink_name=bench_null rate=44100 channels=2"],
            env=daemon_env, stdout=log, stderr=subprocess.STDOUT)
    env["PULSE_SERVER"] = f"unix:{socket}"
    for _ in range(100):
        if daemon.poll() is not None:
            break
        if pulse_answers(env):
            return daemon
        time.sleep(0.1)
    stop(daemon)
    del env["PULSE_SERVER"]
    return None


def stop(process):
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def choose_output(config, plugin):
    """Enables only the output plugin `plugin` in audacious's plug-in registry."""
    registry = config / "audacious" / "plugin-registry"
    lines = registry.read_text().split("\n")
    kind = None
    for i, line in enumerate(lines):
        if line.partition(" ")[2].startswith("/"):
            kind = line
        if line.startswith("enabled ") and kind and kind.startswith("output "):
            lines[i] = "enabled 1" if kind.endswith("/" + plugin) else "enabled 0"
    registry.write_text("\n".join(lines))


def play_audacious(home, track, env, mode, label, seconds):
    """Plays `track` in audacious (mode "-Q" for its Qt window, "-H" headless) and measures it."""
    run_env = dict(env, HOME=str(home), XDG_CONFIG_HOME=str(home / "config"), XDG_DATA_HOME=str(home / "data"),
                   XDG_CACHE_HOME=str(home / "cache"), QT_QPA_PLATFORM="offscreen")
    with open(home / "audacious.log", "ab") as log:
        player = subprocess.Popen(["audacious", mode, "-p", str(track)], env=run_env, stdout=log,
                                  stderr=subprocess.STDOUT)
    try:
        time.sleep(WARM_UP_SECONDS)
        if player.poll() is not None:
            print(f"{label}: audacious ended at once, see {home / 'audacious.log'}")
            return False
        measure(player.pid, label, seconds)
        return True
    finally:
        stop(player)


def main():
    parser = argparse.ArgumentParser(description="bench_playing_cpu beside audacious on the same track")
    parser.add_argument("seconds", nargs="?", type=int, default=30, help="seconds per state")
    parser.add_argument("--build", default=str(Path(__file__).resolve().parent.parent / "build"),
                        help="the build folder")
    args = parser.parse_args()
    bench = Path(args.build) / "bin" / "bench_playing_cpu"
    if not bench.exists():
        sys.exit(f"{bench} is not built: ./dev build bench_playing_cpu")

    env = dict(os.environ)
    with tempfile.TemporaryDirectory(prefix="compare_playing_") as scratch:
        folder = Path(scratch)
        track = folder / "track.mp3"
        subprocess.run([str(bench), "--write-track", str(track)], check=True)
        daemon = None
        if not pulse_answers(env):
            (folder / "pulse").mkdir()
            daemon = start_pulse(folder / "pulse", env)
        try:
            print("== bench_playing_cpu ==", flush=True)
            subprocess.run([str(bench), str(args.seconds)], env=env, check=False)
            if not shutil.which("audacious"):
                print("\naudacious is not installed, so it was not compared (Debian: apt-get install audacious)")
                return
            home = folder / "audacious"
            (home / "config").mkdir(parents=True)
            if pulse_answers(env):
                print("\n== audacious through PulseAudio ==", flush=True)
                play_audacious(home, track, env, "-Q", "audacious playing, its window", args.seconds)
                play_audacious(home, track, env, "-H", "audacious playing, headless", args.seconds)
            else:
                print("\nPulseAudio is not reachable (Debian: apt-get install pulseaudio pulseaudio-utils)")
                play_audacious(home, track, dict(env, SDL_AUDIODRIVER="dummy"), "-H", "audacious first start", 1)
            print("\n== audacious through SDL's silent output ==", flush=True)
            choose_output(home / "config", "sdlout.so")
            silent = dict(env, SDL_AUDIODRIVER="dummy")
            play_audacious(home, track, silent, "-Q", "audacious playing, its window", args.seconds)
            play_audacious(home, track, silent, "-H", "audacious playing, headless", args.seconds)
        finally:
            if daemon:
                stop(daemon)


if __name__ == "__main__":
    main()
