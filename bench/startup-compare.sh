#!/usr/bin/env bash
# bench/startup-compare.sh
#
# Start-up time: from launching a program to its first window on screen,
# for sorvik beside qdirstat and baobab (both from Debian), all started the
# same way: with no arguments, on a private Xvfb display with no window
# manager, in a private session bus, with a private HOME that earlier runs
# have warmed up (each program's settings written, fonts and icons in the
# page cache). sorvik-first-window starts each program, waits for its first
# mapped top-level window and prints how long that took, then ends it. The
# programs take turns, RUNS rounds after WARMUP untimed ones; the medians and
# each beside sorvik's follow, then sorvik's own mark
# (--startup-mark: from main() to the window's first exposure).
# Environment: RUNS (default 20), WARMUP (default 3), XVFB_DISPLAY (a display
# number for the private Xvfb; else it takes a free one).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-20}
warmup=${WARMUP:-3}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik sorvik-first-window --parallel "${JOBS:-4}" >/dev/null
sorvik=$PWD/build/release/SorvikApp/sorvik
watch=$PWD/build/release/bench/sorvik-first-window

work=$(mktemp -d /tmp/sorvik-startup-XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private display: Xvfb picks a free number and writes it to the pipe.
exec {display_fd}<> <(:)
Xvfb ${XVFB_DISPLAY:+":$XVFB_DISPLAY"} -displayfd "$display_fd" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <&"$display_fd"
export DISPLAY=":$display_number"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export QT_QPA_PLATFORM=xcb GDK_BACKEND=x11 NO_AT_BRIDGE=1

echo "nproc: $(nproc); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "sorvik $(git rev-parse --short HEAD); $(dpkg-query -W -f='qdirstat ${Version}; ' qdirstat)$(dpkg-query -W -f='baobab ${Version}' baobab)"

# Alternating rounds (sorvik, qdirstat, baobab, again), so that the shared
# machine's load falls on all three alike; each figure is sorvik-first-window's
# own, from the start to the first mapped window. The watcher's ending of the
# program afterwards is left out: the kernel takes a moment to tear a process
# down, and longer for a larger one, which is no part of how soon its window
# came.
names=(sorvik qdirstat baobab)
commands=("$sorvik" qdirstat baobab)
dbus-run-session -- bash -c '
  watch=$1 warmup=$2 runs=$3 out=$4
  shift 4
  for round in $(seq $((warmup + runs))); do
    for command in "$@"; do
      time=$("$watch" -- "$command" 2>/dev/null | tail -n 1)
      if [ "$round" -gt "$warmup" ]; then printf "%s %s\n" "$command" "$time" >>"$out"; fi
    done
  done' - "$watch" "$warmup" "$runs" "$work/times" "${commands[@]}"
echo "| program | median [ms] | min [ms] | max [ms] | ÷ sorvik |"
echo "|:---|---:|---:|---:|---:|"
python3 - "$work/times" "${names[@]}" -- "${commands[@]}" <<'PY'
import statistics, sys
path = sys.argv[1]
split = sys.argv.index("--")
names, commands = sys.argv[2:split], sys.argv[split + 1:]
times = {command: [] for command in commands}
for line in open(path):
    command, _, value = line.rstrip("\n").rpartition(" ")
    if command in times and value:
        times[command].append(float(value))
medians = {command: statistics.median(values) for command, values in times.items() if values}
for name, command in zip(names, commands):
    values = times[command]
    if not values:
        print(f"| {name} | no window | | | |")
        continue
    print(f"| {name} | {medians[command]:.0f} | {min(values):.0f} | {max(values):.0f} | "
          f"{medians[command] / medians[commands[0]]:.2f} |")
PY
echo
echo "sorvik's own mark, main() to first exposure (ms), $runs runs:"
for _ in $(seq "$runs"); do
  "$sorvik" --startup-mark 2>/dev/null | sed -n 's/^sorvik: window shown \([0-9.]*\) ms$/\1/p'
done | sort -n | awk '{ v[NR] = $1 } END { printf "median %.1f, min %.1f, max %.1f\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
