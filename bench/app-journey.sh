#!/usr/bin/env bash
# bench/app-journey.sh [--slow-disk] [FOLDER]: the application as a user
# meets it, on a large tree, against its goals:
#
#   launch to map     `sorvik FOLDER` from its start to the first drawn map
#                     after the scan (goal: under 100 ms beyond the scan; the
#                     figure is printed with the scan's own time beside it);
#   module switches   a click on each module in the sidebar to the first
#                     frame with its panel (goal: under 100 ms): once
#                     through all of them at once after the map, while the
#                     background duplicate pass runs, and again after it;
#   longest event     the GUI thread's longest event over the whole run
#                     (goal: under 50 ms at a load of 8 at most; the aim,
#                     16 ms), and every event of 25 ms or more named by
#                     its owner (the application's function the GUI
#                     thread's stack showed while it ran);
#   peak memory       the application's VmHWM at the first map, after the
#                     pass, around each action and at the end, as figures
#                     (the memory goal is judged beside the peers, by
#                     bench/diskmap-compare.sh). They are read on a thread
#                     of their own, and an action begins only once the
#                     readings before it are done: reading the heap's
#                     figures holds each arena's lock, the window's too.
#
# They come from sorvik-app-journey (bench/tools), which makes the
# application's own objects as `sorvik` does and times them from inside, on
# a private Xvfb display with no window manager, a private session bus and
# a private, empty HOME. Caches are warm: one untimed scan first.
#
# After the switches the journey goes through the Duplicates module as a
# user does: it opens the folder tree whole (Expand All), the hash groups,
# the similar photos and Find Similar Photos in the scanned folder, and
# goes back to the folder tree. Then it chooses and removes a folder,
# edits the ignore list and the settings, then the heavy actions: 100,000
# duplicate copies (small files outside the home) scanned, exported as a
# table (110,000 rows) and trashed, 50,000 junk folders of the home's cache
# scanned, cleaned and brought back by Undo, an endpoint and a model typed
# into the AI settings a key at a time, five 5 MiB pictures attached to
# feedback; each timed from its call to what the window shows.
#
# With --slow-disk every fsync, fdatasync and flock of a file under the
# private HOME, and every open of one, takes 100 ms longer (SLOW_DISK_MS to
# change it): the library bench/slow-disk preloaded into the journey, as a
# home over a network file system or a disk busy with another program's
# writes would have it. The goal of the longest event is then 50 ms. The
# scanned tree lies outside the home and keeps its speed. Each item moved
# to the Trash writes its ".trashinfo" in the home, so the heavy actions
# move fewer items there (SLOW_COPIES, default 1,000 copies; SLOW_JUNK,
# default 500 junk folders): at 100 ms an open, 100,000 would keep the
# workers busy for hours, and what the GUI thread does for each item is
# measured at full size without the delay.
#
# Only events delivered on the window's (GUI) thread are timed (Qt hands
# every thread's events to the same notify: a D-Bus thread's are counted
# apart, "other-threads-events"). A slow event is named by its owner and
# innermost function only when more than half of its stack samples agree;
# else "unattributed" with how the samples split.
#
# The feedback step is then measured again in a process of its own, started
# afresh for it (`sorvik-app-journey --feedback-only`: the window on its start
# panel, then the five pictures), its lines marked "fresh": its
# "feedback-step-kib grows N" is what the step grows, its own peak (the
# high-water mark reset before it through /proc/self/clear_refs) less the
# resident size before it; "peak-adds" beside it is only what it took beyond
# the launch's peak, which hides what the step grows below it.
#
# The load: the three figures of /proc/loadavg at the start, and the
# 1-minute figure sampled every second through the journey and the fresh
# run, printed at the end as its minimum, median and maximum.
#
# Without FOLDER the tree is a sorvik-make-tree tree of FILES files (default
# 1,000,000, seed 7), made in $SORVIK_JOURNEY_TREE (default
# /tmp/sorvik-journey-tree-FILES: a tree of another size is another folder)
# when missing and removed afterwards unless KEEP_TREE=1. BUILD_DIR names a
# configured release build to use instead of the release preset; NO_BUILD=1
# runs the build as it stands, configuring and building nothing;
# XVFB_DISPLAY a display number for the private Xvfb (else it takes a free
# one). DUPLICATES_ONLY=1 runs the Duplicates module's actions alone, with
# no file of the heavy actions made and no feedback run after: the peak of
# the journey is then the application's with the folder tree opened whole,
# the hash groups, the similar photos and Find Similar Photos in FOLDER (the
# figure bench/diskmap-compare.sh's peers are set beside).
set -euo pipefail
cd "$(dirname "$0")/.."
files=${FILES:-1000000}
slow_disk=0
if [ "${1:-}" = "--slow-disk" ]; then
  slow_disk=1
  shift
fi

if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
else
  build=build/release
fi
if [ "${NO_BUILD:-0}" = 1 ]; then
  for tool in bench/sorvik-app-journey bench/sorvik-scan bench/sorvik-make-tree bench/libsorvik-slow-disk.so; do
    if [ ! -e "$build/$tool" ]; then
      echo "NO_BUILD=1: $build/$tool is not built" >&2
      exit 2
    fi
  done
else
  [ -n "${BUILD_DIR:-}" ] || cmake --preset release >/dev/null
  cmake --build "$build" --target sorvik-app-journey sorvik-scan sorvik-make-tree sorvik-slow-disk --parallel "${JOBS:-3}" >/dev/null
fi

work=$(mktemp -d /tmp/sorvik-journey-XXXXXX)
xvfb_pid=""
made_tree=""
load_sampler=""
cleanup() {
  if [ -n "$load_sampler" ]; then kill "$load_sampler" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$made_tree" ] && [ "${KEEP_TREE:-0}" != 1 ]; then rm -rf "$made_tree"; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ $# -ge 1 ]; then
  folder=$1
else
  folder=${SORVIK_JOURNEY_TREE:-/tmp/sorvik-journey-tree-$files}
  if [ ! -d "$folder" ]; then
    "$build/bench/sorvik-make-tree" --seed 7 --files "$files" "$folder" >/dev/null
    made_tree=$folder
  fi
fi

exec {display_fd}<> <(:)
Xvfb ${XVFB_DISPLAY:+":$XVFB_DISPLAY"} -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <&"$display_fd"
export DISPLAY=":$display_number"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

start_load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "cores: $(nproc)   load: $start_load"
# The load through the whole run: the 1-minute figure of /proc/loadavg
# every second, from here to the end of the fresh feedback run, in the
# background (this script's own loop, ended by its pid at the end).
load_log=$work/load.log
sample_load() {
  while :; do
    cut -d' ' -f1 /proc/loadavg >>"$load_log"
    sleep 1
  done
}
sample_load &
load_sampler=$!
report_load() {
  if [ -n "${load_sampler:-}" ]; then
    kill "$load_sampler" 2>/dev/null || true
    wait "$load_sampler" 2>/dev/null || true
    load_sampler=""
  fi
  sort -n "$load_log" | awk -v start="$start_load" '{ v[NR] = $1 }
    END { if (NR == 0) { printf "load through the run: not sampled (start %s)\n", start; exit }
          printf "load through the run (1-minute figure, every second, %d samples): min %s median %s max %s; at the start %s (1, 5, 15 min)\n",
            NR, v[1], v[int((NR + 1) / 2)], v[NR], start }'
}
echo "folder: $folder"
"$build/bench/sorvik-scan" "$folder" >/dev/null 2>&1 || true  # warm the caches
scan_result=$("$build/bench/sorvik-scan" "$folder" 2>/dev/null || true)
echo "sorvik-scan: $scan_result"
# What the journey printed is shown even when it fails: a step not done
# within its limit ends it with "unfinished STEP: why; what the window
# showed". Its own files go to the work folder.
journey_status=0
preload=()
sizes=()
if [ "${DUPLICATES_ONLY:-0}" = 1 ]; then
  sizes=(--duplicates-only)
fi
if [ "$slow_disk" = 1 ]; then
  echo "slow disk: +${SLOW_DISK_MS:-100} ms for each fsync, fdatasync, flock and open under $HOME"
  preload=(env "LD_PRELOAD=$(cd "$build/bench" && pwd)/libsorvik-slow-disk.so" "SORVIK_SLOW_DISK_ROOT=$HOME"
           "SORVIK_SLOW_DISK_MS=${SLOW_DISK_MS:-100}")
  sizes+=(--copies "${SLOW_COPIES:-1000}" --junk "${SLOW_JUNK:-500}")
fi
journey=$(TMPDIR=$work dbus-run-session -- "${preload[@]}" "$build/bench/sorvik-app-journey" "${sizes[@]}" "$folder" \
  2>/dev/null) || journey_status=$?
echo "$journey"
if [ "$journey_status" -ne 0 ]; then
  report_load
  echo "sorvik-app-journey failed ($journey_status)" >&2
  exit "$journey_status"
fi
if [ "${DUPLICATES_ONLY:-0}" = 1 ]; then
  report_load
  echo "$journey" | awk '$1 == "peak-kib" { printf "peak of the journey: %.0f MiB (%d KiB)\n", $2 / 1024, $2 }'
  exit 0
fi
# The feedback step again, in a process started for it alone.
fresh_status=0
fresh=$(TMPDIR=$work dbus-run-session -- "${preload[@]}" "$build/bench/sorvik-app-journey" --feedback-only \
  2>/dev/null) || fresh_status=$?
echo "$fresh" | sed 's/^/fresh /'
report_load
if [ "$fresh_status" -ne 0 ]; then
  echo "sorvik-app-journey --feedback-only failed ($fresh_status)" >&2
  exit "$fresh_status"
fi
echo "$journey" | awk '$1 == "peak-kib" { printf "peak of the journey: %.0f MiB (%d KiB)\n", $2 / 1024, $2 }'
