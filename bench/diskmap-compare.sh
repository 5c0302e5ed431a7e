#!/usr/bin/env bash
# bench/diskmap-compare.sh [FOLDER]: the disk map against the programs a
# Linux user compares it with: filelight (rings), baobab (rings) and
# qdirstat (a treemap), all from Debian.
#
# 1. Launch to map: each program is started with the folder on its command
#    line, on a private Xvfb display with no window manager, in a private
#    session bus and a private home, and sorvik-first-map times the start to
#    the first frame of its window that shows a map, by one yardstick for
#    every program, whatever its colours or the tree: at least 3.5 % of the
#    window in blocks of 16 x 16 pixels changed almost wholly since the
#    window's first painted picture (its --help says why; a scan overlay, a
#    progress ring and a list's rows stay below it, coloured rings and grey
#    cushions alike pass it). Its "map-share" line says how far a frame
#    passed it. Ours is the application itself, `sorvik FOLDER`: its main
#    window scans the folder and shows it on the Disk Map tab; its first map
#    is the frame that lays down its whole map, a peer's may be its first
#    coarse ring (filelight draws its rings in steps). Beside them the scan
#    alone, `sorvik-scan FOLDER`
#    (its own timer: the walk, without the program's start). RUNS rounds
#    (default 5) in turns, each round the scan alone and then every program
#    once, so that a change of the machine's load falls on all of them
#    alike; each one's median and spread, then round by round sorvik's first
#    map less the scan alone (the goal: 100 ms at most) and sorvik's time
#    over the fastest peer's (the goal: 0.5 at most in every round), each
#    ratio printed to three decimals and judged as it is, unrounded, with
#    how many rounds met it. PEERS names the peers to run (default
#    "filelight baobab qdirstat"); a program that shows no map within 60 s
#    counts as "no map" in that round.
#    With PEAK_QUIET=SECONDS the script measures memory instead of time: RUNS
#    rounds (default 3), each program once a round in turns, each left
#    running after its map until it has been quiet for SECONDS (its threads
#    under 2.5 % of a processor, under 1 MiB read: its scan and whatever it
#    does after it done, ours its background duplicate pass), then its peak
#    (VmHWM) is read; round by round, ours over the leanest peer's (the goal:
#    0.5 at most), to three decimals and judged unrounded. One round is run
#    first and not counted, as in the time mode. PEAK_SETTLE=SECONDS reads it
#    a fixed time after the map instead:
#    each program is started once and left running SECONDS after its map (its scan and what it does after it
#    done, as a user would look at it), then its peak memory (VmHWM) is
#    read: the peers' peak after their scan, beside ours on the same tree
#    (ours then holds its background duplicate pass too, when it ends
#    within SECONDS). A program that shows no map is read at the time limit
#    (120 s). The caches are warmed by one sorvik-scan of the folder first.
# 2. Hover and drill on the window's own map, ours only: sorvik-map-drill
#    starts `sorvik --map-marks FOLDER`, reads where its sectors lie, and
#    moves the pointer and clicks there through the X test extension, as a
#    user would; each figure runs from that input to the end of the frame
#    that showed the result (the application's mark of the frame, on the
#    same monotonic clock): the pointer onto a sector (first time, then from
#    sector to sector), a click on the largest folder's sector to its map,
#    and a click on the hub back up. The peers' maps are not driven.
# 3. The way to sorvik's first map, from the same runs: the application's
#    own marks (main(), the single-instance channel claimed, the view model,
#    the workspace's view and the window made, the window shown and first
#    exposed, the scan, its hand-over, the map's picture asked for and
#    drawn) and its first map, from the launch (the marks ride on the
#    launch a user makes, the channel's claim included);
#    beside them the scan alone, `sorvik-scan FOLDER` (its own timer: the
#    walk, not the program's start), run in turn with each of them, the
#    scan in the window (its mark walked less its mark begun) and the first
#    map less the scan alone of the same round (the goal: within 0.1 s).
#
# FOLDER may be any folder (the figures in docs/benchmarks.md are of /usr/share,
# read only); without one, the folder is a sorvik-make-tree tree (FILES files, default 40000; small
# files hold real bytes, so keep it modest), made when FOLDER does not exist
# and removed afterwards unless KEEP_TREE=1. Caches are warm (one untimed
# round first). BUILD_DIR names a configured release build to use instead of
# the release preset; NO_BUILD=1 runs the build as it stands (nothing is
# configured, built or installed); XVFB_DISPLAY a display number for the
# private Xvfb (else it takes a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-/tmp/sorvik-bench/diskmap-tree}
runs=${RUNS:-5}
files=${FILES:-40000}

if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
else
  build=build/release
fi
if [ "${NO_BUILD:-0}" = 1 ]; then
  # The build as it stands, whatever its sources: nothing is configured,
  # built or installed.
  for tool in SorvikApp/sorvik bench/sorvik-map-drill bench/sorvik-first-map bench/sorvik-make-tree bench/sorvik-scan; do
    if [ ! -x "$build/$tool" ]; then
      echo "NO_BUILD=1: $build/$tool is not built" >&2
      exit 2
    fi
  done
  for peer in ${PEERS-filelight baobab qdirstat}; do
    command -v "$peer" >/dev/null || { echo "NO_BUILD=1: $peer is not installed (scripts/install-deps bench)" >&2; exit 2; }
  done
else
  if [ -z "${BUILD_DIR:-}" ]; then
    scripts/install-deps bench
    cmake --preset release >/dev/null
  fi
  cmake --build "$build" --target sorvik sorvik-map-drill sorvik-first-map sorvik-make-tree sorvik-scan -j3 >/dev/null
fi
ours=$PWD/$build/SorvikApp/sorvik
drill=$PWD/$build/bench/sorvik-map-drill
watch=$PWD/$build/bench/sorvik-first-map
scan=$PWD/$build/bench/sorvik-scan

made=0
if [ ! -d "$folder" ]; then
  mkdir -p "$(dirname "$folder")"
  "$PWD/$build/bench/sorvik-make-tree" --seed 7 --files "$files" "$folder" >/dev/null
  made=1
fi

work=$(mktemp -d /tmp/sorvik-diskmap-XXXXXX)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  if [ "$made" = 1 ] && [ "${KEEP_TREE:-0}" != 1 ]; then rm -rf "$folder"; fi
}
trap cleanup EXIT

exec {display_fd}<> <(:)
Xvfb ${XVFB_DISPLAY:+":$XVFB_DISPLAY"} -displayfd "$display_fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <&"$display_fd"
export DISPLAY=":$display_number"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export QT_QPA_PLATFORM=xcb GDK_BACKEND=x11 NO_AT_BRIDGE=1

echo "tree: $folder, $(find "$folder" | wc -l) entries, $(du -sh "$folder" | cut -f1)"
echo "cores: $(nproc) ($(taskset -p $$ | sed 's/.*: //') affinity mask); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "sorvik $(git rev-parse --short HEAD); $(dpkg-query -W -f='filelight ${Version}; ' filelight)$(dpkg-query -W -f='baobab ${Version}; ' baobab)$(dpkg-query -W -f='qdirstat ${Version}' qdirstat)"

# median LIST...: the median, the smallest and the largest of the runs that
# showed a map, and how many did not.
median() {
  printf '%s\n' "$@" | awk 'NF { print }' | sort -n | awk -v all="$#" '{ v[NR] = $1 }
    END { if (NR == 0) { printf "no map in %d runs", all; exit }
          printf "%.0f ms (min %.0f, max %.0f)", v[int((NR + 1) / 2)], v[1], v[NR]
          if (NR < all) printf ", %d of %d runs showed no map", all - NR, all }'
}

# end_leftovers: ends the processes a run's private session bus started
# that outlived it (they name this run's private runtime folder).
end_leftovers() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -f 'at-spi' || true); do
    # Its error first: a process that ended since pgrep listed it has no
    # environment to open, and the shell reports the failed redirection.
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -q "$work"; then
      kill "$pid" 2>/dev/null || true
    fi
  done
}

# first_map COMMAND...: one launch, the time to its first map in ms
# (nothing when no map came), by the one yardstick of sorvik-first-map.
first_map() {
  # Into a file, not a pipe: a service the private bus started (the
  # accessibility registry) may outlive the bus with the output still
  # open, and a pipe's reader would wait for it.
  dbus-run-session -- "$watch" --timeout 60 -- "$@" >"$work/run.out" 2>/dev/null || true
  end_leftovers
  grep -E '^[0-9.]+$' "$work/run.out" | tail -n 1 || true
}

# scan_alone: one `sorvik-scan FOLDER`, its walk in ms (its exit status is 1
# when some entries could not be read: its time stands).
scan_alone() {
  "$scan" "$folder" 2>/dev/null | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' |
    awk '{ printf "%.1f\n", $1 * 1000 }' || true
}

# The programs and their commands. One yardstick for all of them: the
# frame that shows a map is told by the same rule whatever the program,
# its theme or the tree (sorvik-first-map --help).
names=(sorvik)
declare -A command=([sorvik]="$ours" [filelight]=filelight [baobab]=baobab [qdirstat]=qdirstat)
for peer in ${PEERS-filelight baobab qdirstat}; do
  if [ -z "${command[$peer]:-}" ]; then
    echo "unknown peer: $peer (filelight, baobab or qdirstat)" >&2
    exit 2
  fi
  names+=("$peer")
done

if [ -n "${PEAK_SETTLE:-}" ] || [ -n "${PEAK_QUIET:-}" ]; then
  "$PWD/$build/bench/sorvik-scan" "$folder" >/dev/null 2>&1 || true
  if [ -n "${PEAK_QUIET:-}" ]; then
    reading=(--quiet "$PEAK_QUIET")
    when="once quiet for ${PEAK_QUIET} s after the map"
  else
    reading=(--settle "$PEAK_SETTLE")
    when="${PEAK_SETTLE} s after the map"
  fi
  # peak NAME COMMAND...: one run, the program's peak once its work after
  # the map is done (or PEAK_SETTLE seconds after it).
  peak() {
    local name=$1
    shift
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    dbus-run-session -- "$watch" --timeout 300 "${reading[@]}" -- "$@" \
      >"$work/peak.out" 2>/dev/null || true
    end_leftovers
    if [ "$round" = warm-up ]; then
      return
    fi
    local kib map quiet
    kib=$(awk '$1 == "peak-kib" { print $2 }' "$work/peak.out")
    quiet=$(awk '$1 == "quiet-after-ms" { print $2 }' "$work/peak.out")
    map=$(grep -E '^[0-9.]+$' "$work/peak.out" | tail -n 1 || true)
    local unmapped
    unmapped=$(awk '$1 == "quiet-without-map-ms" { print $2 }' "$work/peak.out")
    if [ -n "$map" ]; then
      map="$map ms"
    elif [ -n "$unmapped" ]; then
      map="no map; quiet $unmapped ms after its start"
    else
      map="no map in 300 s"
    fi
    case "$quiet" in
      "") quiet="-" ;;
      none) quiet="never (read at the limit)" ;;
      *) quiet="$quiet ms" ;;
    esac
    printf '| %s | %s | %s | %s | %s | %s |\n' "$round" "$name" "$map" "$quiet" \
      "$(awk -v k="${kib:--1}" 'BEGIN { if (k < 0) print "not read"; else printf "%.0f MiB (%d KiB)", k / 1024, k }')" \
      "$load"
    peaks[$name]+="${kib:-}"$'\n'
  }
  declare -A peaks
  # One round first, read but not counted, as the time mode has: the page
  # cache, the font and icon caches and each program's first-start work.
  round=warm-up
  for name in "${names[@]}"; do
    peak "$name" "${command[$name]}" "$folder"
  done
  echo
  echo "| round | program | the map | quiet after the map | VmHWM, ${when} | load at its start |"
  echo "|---|---|---|---|---|---|"
  for round in $(seq "${RUNS:-3}"); do
    for name in "${names[@]}"; do
      peak "$name" "${command[$name]}" "$folder"
    done
  done
  # Round by round: sorvik's peak over the leanest peer's of the same round,
  # printed to three decimals and judged as it is, unrounded.
  echo
  met=0
  judged=0
  for round in $(seq "${RUNS:-3}"); do
    ours_kib=$(printf '%s' "${peaks[sorvik]}" | sed -n "${round}p")
    leanest=""
    leanest_name=""
    for peer in "${names[@]:1}"; do
      kib=$(printf '%s' "${peaks[$peer]:-}" | sed -n "${round}p")
      if [ -n "$kib" ] && { [ -z "$leanest" ] || [ "$kib" -lt "$leanest" ]; }; then
        leanest=$kib
        leanest_name=$peer
      fi
    done
    if [ -n "$ours_kib" ] && [ -n "$leanest" ]; then
      judged=$((judged + 1))
      if awk -v o="$ours_kib" -v p="$leanest" 'BEGIN { exit !(o / p <= 0.5) }'; then
        met=$((met + 1))
        verdict=met
      else
        verdict=missed
      fi
      awk -v o="$ours_kib" -v p="$leanest" -v n="$leanest_name" -v r="$round" -v v="$verdict" \
        'BEGIN { printf "round %d: sorvik over %s (the leanest peer of the round): %.3f (%d over %d KiB; goal 0.5 at most: %s)\n", r, n, o / p, o, p, v }'
    fi
  done
  echo "memory goal (sorvik at most 0.5 of the leanest peer, each round judged unrounded): met in $met of $judged rounds"
  exit 0
fi


# One untimed round (caches, the programs' own first-start work), then the
# rounds in turns. times[NAME] holds one line a round, empty where no map came.
scan_alone >/dev/null
for name in "${names[@]}"; do first_map "${command[$name]}" "$folder" >/dev/null; done
alone_times=()
loads=()
declare -A times
for _ in $(seq "$runs"); do
  loads+=("$(cut -d' ' -f1 /proc/loadavg)")
  alone_times+=("$(scan_alone)")
  for name in "${names[@]}"; do
    times[$name]+="$(first_map "${command[$name]}" "$folder")"$'\n'
  done
done

echo
echo "| launch with the folder to the first map | median of $runs, in turns |"
echo "|---|---|"
printf '| %s | %s |\n' "sorvik-scan alone (its walk)" "$(median "${alone_times[@]}")"
for name in "${names[@]}"; do
  mapfile -t runs_of < <(printf '%s' "${times[$name]}")
  printf '| %s | %s |\n' "$name" "$(median "${runs_of[@]}")"
done

# Every round: the load average when it began, each program's time and
# sorvik's over the fastest peer's of the same round.
echo
header="| round | load | sorvik-scan alone |"
rule="|---|---|---|"
for name in "${names[@]}"; do
  header+=" $name |"
  rule+="---|"
done
echo "$header sorvik ÷ fastest peer |"
echo "$rule---|"
for round in $(seq "$runs"); do
  line="| $round | ${loads[round - 1]} | ${alone_times[round - 1]:--} |"
  best=""
  for name in "${names[@]}"; do
    value=$(printf '%s' "${times[$name]}" | sed -n "${round}p")
    line+=" ${value:-no map} |"
    if [ "$name" != sorvik ] && [ -n "$value" ] &&
      { [ -z "$best" ] || awk -v a="$value" -v b="$best" 'BEGIN { exit !(a < b) }'; }; then
      best=$value
    fi
  done
  ours_round=$(printf '%s' "${times[sorvik]}" | sed -n "${round}p")
  if [ -n "$best" ] && [ -n "$ours_round" ]; then
    line+=" $(awk -v a="$ours_round" -v b="$best" 'BEGIN { printf "%.3f (%s)", a / b, a / b <= 0.5 ? "met" : "missed" }') |"
  else
    line+=" - |"
  fi
  echo "$line"
done

# Round by round: sorvik less the scan alone, and sorvik over the fastest
# peer of the same round (the peers' medians decide which is the fastest).
mapfile -t ours_of < <(printf '%s' "${times[sorvik]}")
echo
printf '%s\n' "${ours_of[@]}" | paste -d' ' - <(printf '%s\n' "${alone_times[@]}") |
  awk 'NF == 2 { print $1 - $2 }' | sort -n |
  awk '{ v[NR] = $1 } END { if (NR) printf "sorvik less the scan alone, round by round: median %.0f ms (min %.0f, max %.0f; goal 100 at most)\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
fastest=""
fastest_median=""
for name in "${names[@]:1}"; do
  m=$(printf '%s' "${times[$name]}" | awk 'NF' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
  if [ -n "$m" ] && { [ -z "$fastest_median" ] || awk -v a="$m" -v b="$fastest_median" 'BEGIN { exit !(a < b) }'; }; then
    fastest=$name
    fastest_median=$m
  fi
done
if [ -n "$fastest" ]; then
  mapfile -t peer_of < <(printf '%s' "${times[$fastest]}")
  printf '%s\n' "${ours_of[@]}" | paste -d' ' - <(printf '%s\n' "${peer_of[@]}") |
    awk 'NF == 2 && $2 > 0 { print $1 / $2 }' | sort -n |
    awk -v peer="$fastest" '{ v[NR] = $1; met += $1 <= 0.5 } END { if (NR) printf "sorvik over %s (the fastest peer), round by round: median %.3f (min %.3f, max %.3f); goal 0.5 at most, each round judged unrounded: met in %d of %d rounds\n", peer, v[int((NR + 1) / 2)], v[1], v[NR], met, NR }'
fi

echo
echo "sorvik, the window's own map, driven through the X test extension ($runs runs of ${ROUNDS:-5} rounds each):"
all=()
alone=()
for _ in $(seq "$runs"); do
  # The scan alone, in turn with the window's run (exit status 1 when some
  # entries could not be read: its time stands).
  alone+=("$("$scan" "$folder" 2>/dev/null | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' || true)")
  dbus-run-session -- "$drill" --rounds "${ROUNDS:-5}" -- "$ours" --map-marks "$folder" >"$work/drill.out" 2>"$work/drill.err" || {
    echo "sorvik-map-drill failed: $(cat "$work/drill.err")"
  }
  all+=("$(cat "$work/drill.out")")
  end_leftovers
done
# Each figure: the median of every run's values, the smallest and the largest.
for figure in hover-first-ms hover-ms drill-ms up-ms; do
  printf '%s\n' "${all[@]}" | awk -v f="$figure" '$1 == f { print $2 }' | sort -n |
    awk -v f="$figure" '{ v[NR] = $1 } END { if (NR) printf "%s: median %.1f (min %.1f, max %.1f, %d values)\n", f, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
done

# The same runs' way to the first map, from sorvik's own marks (the window's
# first exposure, the scan begun and walked, its hand-over, the map laid out,
# its picture asked for, drawn and arrived, the frame that laid it down), in
# the order they came: the median of the runs, in ms from the launch. A mark
# that came twice in a run is counted as its second coming apart.
echo
echo "sorvik, the way to the first map from its own marks (median of $runs runs, ms from launch):"
printf '%s\n--\n' "${all[@]}" | awk '
  $1 == "--" { delete seen; next }
  $1 == "from-launch-ms" {
    what = $0; sub(/^[^ ]+ [^ ]+ /, "", what)
    if (++seen[what] > 1) what = what " (" seen[what] ")"
    if (!(what in count)) order[++kinds] = what
    values[what, ++count[what]] = $2
  }
  END {
    for (k = 1; k <= kinds; ++k) {
      what = order[k]; n = count[what]
      for (i = 1; i <= n; ++i) v[i] = values[what, i]
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      printf "  %8.1f  %s (%d of the runs)\n", v[int((n + 1) / 2)], what, n
    }
  }'

# The scan alone beside the scan in the window and the first map, round by
# round (the runs whose marks came whole).
echo
echo "sorvik, the first map beside the scan alone (sorvik-scan, in turn with each run; ms):"
for index in "${!all[@]}"; do
  printf '%s\n' "${all[$index]}" | awk -v alone="${alone[$index]:-}" '
    $1 == "from-launch-ms" {
      what = $0; sub(/^[^ ]+ [^ ]+ /, "", what)
      if (!(what in at)) at[what] = $2
    }
    END {
      if (alone == "" || !("first map" in at) || !("scan begun" in at) || !("scan walked" in at)) exit
      printf "%.1f %.1f %.1f\n", alone * 1000, at["scan walked"] - at["scan begun"], at["first map"] - alone * 1000
    }'
done | awk '
  { a[NR] = $1; w[NR] = $2; d[NR] = $3 }
  function report(name, v,    n, i, j, t) {
    n = NR
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    printf "  %s: median %.1f (min %.1f, max %.1f, %d runs)\n", name, v[int((n + 1) / 2)], v[1], v[n], n
  }
  END {
    if (NR == 0) { print "  no run gave its marks whole"; exit }
    report("sorvik-scan alone", a)
    report("the scan in the window (walked less begun)", w)
    report("first map less the scan alone of the same round (goal: 100 at most)", d)
  }'
