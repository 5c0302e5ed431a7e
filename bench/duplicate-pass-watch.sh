#!/usr/bin/env bash
# bench/duplicate-pass-watch.sh [FOLDER]: the background duplicate pass that
# follows a scan, watched from outside, with the Duplicates module opened
# while it runs or not. Each round launches `sorvik --map-marks FOLDER` on a
# private Xvfb display with no window manager, a private session bus and a
# private, empty HOME; presses Ctrl+5 (the Duplicates module) OPEN_AT
# seconds after the pass began ("map": as soon as it is queued, after the
# map; "never": not at all); waits for the pass's end and prints:
#
#   - the pass's own marks ("duplicate pass queued", "begun", "fingerprints
#     read", "contents hashed", "groups made", "tree made" when it made
#     one, and "duplicate pass ended in N ms (waiting N, fingerprints N,
#     contents N, groups N, tree N, hand-over N)"), then the folder tree
#     the module asked for ("duplicate tree asked for", "published");
#   - what the pass's threads did meanwhile (the workers' pool threads and
#     the threads started at the normal priority for a pass that is
#     watched, sampled every 0.2 s): the processor time they had (user and
#     system), the time they waited runnable for a processor (schedstat), how
#     the time they ran splits by their nice value, and how often they were
#     seen running or runnable (R), asleep (S: a lock, a condition, an idle
#     pool thread) or in the disk (D).
#
# A pass that waits on something shows asleep with little run time and
# little time waiting runnable; one that the machine's load starves (its
# workers run at nice 10) shows its time waiting runnable several times its
# run time; one that reads a cold cache shows in the disk. The load average
# is printed with each round.
#
# The moments are compared round by round: ROUNDS rounds (default 3), each
# running every moment of OPEN_AT once (default "never map 5"), in turns
# whose order alternates (forward in odd rounds, reversed in even ones), so
# that neither the page cache a launch leaves nor a change of the machine's
# load favours one moment. Before every launch the page cache of the tree's
# files is dropped (sorvik-drop-cache: posix_fadvise DONTNEED, no
# privileges, no other file touched); DROP_CACHES=all drops the whole page
# cache, dentries and inodes as well (as root: sync, then 3 into
# /proc/sys/vm/drop_caches; it slows every other program on the machine).
# At the end, each launch's pass on one line, round by round.
#
# The script starts the application itself and holds its process id (the
# launch writes it before it becomes the application): it presses keys in
# that process's window, samples that process and ends only it.
#
# Without FOLDER the tree is a sorvik-make-tree tree of FILES files (default
# 1,000,000, seed 7), made in $SORVIK_PASS_TREE (default
# /tmp/sorvik-pass-tree-FILES) when missing and kept. BUILD_DIR names a
# configured release build (default build/release, built here unless
# NO_BUILD=1).
set -euo pipefail
cd "$(dirname "$0")/.."
files=${FILES:-1000000}
build=${BUILD_DIR:-build/release}
# A build named from the checkout (the default) or anywhere (an absolute path).
case $build in /*) ;; *) build=$PWD/$build ;; esac
folder=${1:-${SORVIK_PASS_TREE:-/tmp/sorvik-pass-tree-$files}}
if [ "${NO_BUILD:-0}" != 1 ]; then
  [ -d "$build" ] || cmake --preset release >/dev/null
  cmake --build "$build" --target sorvik sorvik-make-tree sorvik-drop-cache -j3 >/dev/null
fi
app=$build/SorvikApp/sorvik
drop_cache=$build/bench/sorvik-drop-cache
case "${DROP_CACHES:-tree}" in
  tree) ;;
  all)
    [ "$(id -u)" = 0 ] || { echo "DROP_CACHES=all needs root (/proc/sys/vm/drop_caches)" >&2; exit 2; } ;;
  *) echo "DROP_CACHES is tree or all" >&2; exit 2 ;;
esac
if [ ! -d "$folder" ]; then
  "$build/bench/sorvik-make-tree" --seed 7 --files "$files" "$folder" >/dev/null
fi
command -v xdotool >/dev/null || { echo "xdotool is needed to press Ctrl+5" >&2; exit 1; }

work=$(mktemp -d /tmp/sorvik-pass-watch-XXXXXX)
xvfb_pid=""
pid=""
cleanup() {
  # A round cut short: the application it started, by its id.
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
exec {display_fd}<> <(:)
Xvfb ${XVFB_DISPLAY:+":$XVFB_DISPLAY"} -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <&"$display_fd"
export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

# sample PID STOPFILE: what the pool threads of PID did until STOPFILE exists.
sample() {
  python3 - "$1" "$2" <<'PYTHON'
import os, sys, time
pid, stop = sys.argv[1], sys.argv[2]
first, last, states, byNice = {}, {}, {}, {}
start = time.time()
while not os.path.exists(stop):
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        break
    for tid in tids:
        try:
            stat = open(f"/proc/{pid}/task/{tid}/stat").read()
            sched = open(f"/proc/{pid}/task/{tid}/schedstat").read().split()
        except OSError:
            continue
        if stat[stat.find("(") + 1:stat.rfind(")")] not in ("Thread (pooled)", "Normal priority"):
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        now = (int(sched[0]), int(sched[1]), int(fields[11]), int(fields[12]))
        nice = int(fields[16])
        byNice[nice] = byNice.get(nice, 0) + now[0] - last.get(tid, now)[0]
        first.setdefault(tid, now)
        last[tid] = now
        states.setdefault(fields[0], 0)
        states[fields[0]] += 1
    time.sleep(0.2)
hz = os.sysconf("SC_CLK_TCK")
total = lambda i, unit: sum(last[t][i] - first[t][i] for t in last) / unit
print(f"  workers over {time.time() - start:.1f} s: ran {total(0, 1e9):.1f} s (user {total(2, hz):.1f}, "
      f"system {total(3, hz):.1f}), waited runnable {total(1, 1e9):.1f} s; seen {dict(sorted(states.items()))}")
print("  ran at nice " + ", ".join(f"{nice}: {ran / 1e9:.1f} s" for nice, ran in sorted(byNice.items())))
PYTHON
}

# drop_page_cache: the tree's files out of the page cache (or, with
# DROP_CACHES=all, the whole page cache, dentries and inodes).
drop_page_cache() {
  if [ "${DROP_CACHES:-tree}" = all ]; then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  else
    "$drop_cache" "$folder" 2>/dev/null || true
  fi
}

# end_launch: the application this round started, by the id it holds, then
# the session bus that ran it.
end_launch() {
  if [ -n "${pid:-}" ]; then
    kill "$pid" 2>/dev/null || true
  fi
  wait "$session" 2>/dev/null || true
  pid=""
}

moments=(${OPEN_AT:-never map 5})
summary=""
echo "tree: $folder; cores: $(nproc); sorvik $(git rev-parse --short HEAD); page cache dropped before each launch: ${DROP_CACHES:-tree}"
for round in $(seq 1 "${ROUNDS:-3}"); do
  order=("${moments[@]}")
  if [ $((round % 2)) = 0 ]; then
    order=()
    for ((index = ${#moments[@]} - 1; index >= 0; --index)); do order+=("${moments[index]}"); done
  fi
  turn=0
  for open_at in "${order[@]}"; do
    turn=$((turn + 1))
    rm -rf "$work/home" "$work/runtime"
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    marks=$work/marks
    : >"$marks"
    rm -f "$work/app.pid"
    drop_page_cache
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    # The launch writes its own process id, then becomes the application
    # (exec keeps the id): the id held is the application's.
    HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
      XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache \
      dbus-run-session -- sh -c 'echo $$ >"$0"; exec "$@"' "$work/app.pid" "$app" --map-marks "$folder" \
      >"$marks" 2>/dev/null &
    session=$!
    pid=""
    for _ in $(seq 1 3000); do
      [ -z "$pid" ] && [ -s "$work/app.pid" ] && pid=$(cat "$work/app.pid")
      [ -n "$pid" ] && grep -q "duplicate pass queued" "$marks" && break
      kill -0 "$session" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$pid" ] || ! grep -q "duplicate pass queued" "$marks"; then
      echo "open at $open_at, round $round: no pass began in 300 s"
      summary+="| $round | $turn | $open_at | $load | no pass began |"$'\n'
      end_launch
      continue
    fi
    rm -f "$work/stop"
    sample "$pid" "$work/stop" >"$work/sample" &
    sampler=$!
    if [ "$open_at" != never ]; then
      if [ "$open_at" != map ]; then
        for _ in $(seq 1 100); do grep -q "duplicate pass begun" "$marks" && break; sleep 0.05; done
        sleep "$open_at"
      fi
      window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
      if [ -n "$window" ]; then xdotool windowfocus "$window" 2>/dev/null || true; fi
      xdotool key --clearmodifiers ctrl+5
    fi
    for _ in $(seq 1 6000); do
      grep -q "duplicate pass ended\|duplicate pass failed\|duplicate pass dropped" "$marks" && break
      sleep 0.1
    done
    touch "$work/stop"
    wait "$sampler" || true
    # The folder tree the module asked for, when it did.
    if [ "$open_at" != never ]; then
      for _ in $(seq 1 600); do grep -q "duplicate tree published\|duplicate pass tree made" "$marks" && break; sleep 0.1; done
    fi
    after=$(cut -d' ' -f1-3 /proc/loadavg)
    echo "open at $open_at, round $round, turn $turn (load before $load, after $after):"
    grep -E "scan finished|duplicate (pass|tree)" "$marks" |
      awk -F'\t' 'NR == 1 { t = $2 } { printf "  %9.0f ms  %s\n", ($2 - t) / 1000, $3 }'
    cat "$work/sample"
    ended=$(awk -F'\t' '$3 ~ /^duplicate pass (ended|failed|dropped)/ { print $3; exit }' "$marks")
    summary+="| $round | $turn | $open_at | $load → $after | ${ended:-not ended in 600 s} |"$'\n'
    end_launch
  done
done
echo
echo "| round | turn | Duplicates opened at | load (1, 5, 15 min) before → after | the pass |"
echo "|---|---|---|---|---|"
printf '%s' "$summary"
