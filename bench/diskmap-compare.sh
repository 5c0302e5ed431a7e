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
#    passed it. A program whose first painted picture already holds the
#    whole map (its scan done before its window is first drawn) changes no
#    more: once it has gone quiet (1 s under 2.5 % of a processor) that
#    first picture is put to the same yardstick against the program's own
#    picture of an empty folder (taken once before the rounds, once that
#    launch went quiet); passing it, the map is timed at that first picture
#    (marked "*"). A launch that gives no time (no window, no map in 60 s,
#    the program ended, or quiet on a picture that is no map) is a failed
#    round, printed "failed: WHY" in its cell, and counted in every "met in
#    N of M" as missed, ours and the peers' alike (a round with no peer
#    timed cannot be met). Ours is the application itself, `sorvik FOLDER`: its main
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
#    how many rounds met it (of all the rounds, the failed ones counted).
#    PEERS names the peers to run (default "filelight baobab qdirstat").
#    With PEAK_QUIET=SECONDS the script measures memory instead of time: RUNS
#    rounds (default 3), each program once a round in turns, each left
#    running after its map until it has been quiet for SECONDS (its threads
#    under 2.5 % of a processor, under 1 MiB read: its scan and whatever it
#    does after it done, ours its background duplicate pass), then its peak
#    (VmHWM) is read. Ours is then visited whole: the Duplicates panel is
#    opened as a user opens it, by its Navigate key Ctrl+5 pressed in the
#    window through the X test extension (the panel opens on its folder
#    tree, built when it first shows it), and once ours is quiet again for
#    SECONDS its peak is read a second time. Both figures are printed (after
#    the pass; with Duplicates open, with the time from the key to the
#    panel's frame); the goal is judged on the second: round by round, ours
#    over the leanest peer's (0.5 at most), to three decimals and judged
#    unrounded. DUPES_DURING_PASS=1 presses the key at once after the map
#    instead, while the pass runs (one figure, the whole visit's).
#    DUPES_TREE_EXPANDED=1 then opens the panel's folder tree whole, once ours
#    is quiet again, as a user does by keys (F6 to the tree's first row, Tab
#    through its controls to Expand All, the space bar), and reads the peak
#    once quiet after that too: the visit's peak is then the one with the
#    tree open whole (each step's frame is awaited; a step that changes
#    nothing fails the round). Each
#    round's "busy after the map" is the time from the map to the start of
#    its quiet, to a quarter second (ours: its duplicate pass; the
#    application has no mark of its own for the pass's end); a round whose
#    figure is over 3 x the median of the same program's other rounds (a
#    median under 0.5 s taken as 0.5 s) is flagged "stalled". One round is
#    run first and not counted, as in the time mode. PEAK_SETTLE=SECONDS
#    reads the peak a fixed time after the map instead, no panel opened:
#    each program is started once and left running SECONDS after its map (its scan and what it does after it
#    done, as a user would look at it), then its peak memory (VmHWM) is
#    read: the peers' peak after their scan, beside ours on the same tree
#    (ours then holds its background duplicate pass too, when it ends
#    within SECONDS). A launch that shows no map is a failed round (its
#    peak printed, not judged). The caches are warmed by one sorvik-scan of
#    the folder first.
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
# A build named from the checkout (the default) or anywhere (an absolute path).
case $build in /*) ;; *) build=$PWD/$build ;; esac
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
ours=$build/SorvikApp/sorvik
drill=$build/bench/sorvik-map-drill
watch=$build/bench/sorvik-first-map
scan=$build/bench/sorvik-scan

made=0
if [ ! -d "$folder" ]; then
  mkdir -p "$(dirname "$folder")"
  "$build/bench/sorvik-make-tree" --seed 7 --files "$files" "$folder" >/dev/null
  made=1
fi

work=$(mktemp -d /tmp/sorvik-diskmap-XXXXXX)
xvfb_pid=""
launch=""
cleanup() {
  if [ -n "$launch" ]; then end_session "$launch"; fi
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
# were timed, and how many failed.
median() {
  printf '%s\n' "$@" | tr -d '*' | awk '/^[0-9.]+$/ { print }' | sort -n | awk -v all="$#" '{ v[NR] = $1 }
    END { if (NR == 0) { printf "failed in all %d runs", all; exit }
          printf "%.0f ms (min %.0f, max %.0f)", v[int((NR + 1) / 2)], v[1], v[NR]
          if (NR < all) printf ", %d of %d runs failed", all - NR, all }'
}

# end_session ID: ends what is left of the session ID, one this script
# started (its id is the pid of the process that began it, which the
# script holds), and nothing else.
end_session() {
  local pid
  for pid in $(ps -o pid= -s "$1" 2>/dev/null || true); do
    kill "$pid" 2>/dev/null || true
  done
}

# own_session COMMAND...: runs COMMAND (a private session bus and what runs
# in it) in a session of its own and waits for it; then ends what it left:
# a service the bus started (the accessibility registry) may outlive the
# bus. Its status is COMMAND's.
own_session() {
  local status=0
  # In the background of a script (no job control) the command leads no
  # process group, so setsid makes the session at once, without a fork:
  # the pid held is the session's id.
  setsid "$@" &
  launch=$!
  wait "$launch" || status=$?
  end_session "$launch"
  launch=""
  return "$status"
}

# launch_result FILE: what one sorvik-first-map launch gave, from its
# output in FILE: the time to the map in ms ("*" after it when the map
# was the first picture), or "failed: WHY" (a launch that gave no time is
# a failed round, never left out).
launch_result() {
  local value why
  value=$(grep -E '^[0-9.]+$' "$1" | tail -n 1 || true)
  if [ -n "$value" ] && ! grep -q '^failed: ' "$1"; then
    if grep -q '^map-seen its first picture' "$1"; then
      echo "$value*"
    else
      echo "$value"
    fi
    return
  fi
  why=$(sed -n 's/^failed: //p' "$1" | head -n 1)
  if [ -z "$why" ]; then
    why="sorvik-first-map gave no time ($(tail -n 1 "$1.err" 2>/dev/null || true))"
  fi
  echo "failed: ${why//|//}"
}

# first_map NAME COMMAND...: one launch, by the one yardstick of
# sorvik-first-map: its time to the first map in ms, or "failed: WHY".
first_map() {
  local name=$1
  shift
  # Into a file, not a pipe: a service the private bus started (the
  # accessibility registry) may outlive the bus with the output still
  # open, and a pipe's reader would wait for it.
  own_session dbus-run-session -- "$watch" --timeout 60 --ground "$work/ground-$name.ppm" -- "$@" \
    >"$work/run.out" 2>"$work/run.out.err" || true
  launch_result "$work/run.out"
}

# save_ground NAME COMMAND...: the program's picture of an empty folder,
# once it has gone quiet: what its window shows with no map, against
# which a first picture that never changes is told to be a map or not.
save_ground() {
  local name=$1
  shift
  mkdir -p "$work/empty"
  if ! own_session dbus-run-session -- "$watch" --timeout 60 --save-ground "$work/ground-$name.ppm" -- "$@" "$work/empty" \
    >"$work/ground.out" 2>&1; then
    echo "$name: no picture of an empty folder ($(grep -m1 '^failed: ' "$work/ground.out" || tail -n 1 "$work/ground.out")):" \
      "a launch whose first picture never changes fails"
  fi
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
  "$build/bench/sorvik-scan" "$folder" >/dev/null 2>&1 || true
  # Ours is visited whole: after its map and its duplicate pass, the
  # Duplicates panel is opened as a user opens it, by its key in the
  # Navigate menu (Ctrl+5, "Duplicates & Photos"), pressed in the window
  # through the X test extension; it opens on its folder tree, built when
  # the panel first shows it. DUPES_DURING_PASS=1 presses it at once after
  # the map, while the pass runs. DUPES_TREE_EXPANDED=1 then opens the
  # whole folder tree once ours is quiet again, by the keys a user has for
  # Expand All: F6 puts the keys on the tree's first row (a folder, with
  # its four controls), Tab goes through them and on to Expand All, the
  # space bar presses it.
  dupes_key=ctrl+5
  expand_keys="F6 Tab Tab Tab Tab Tab space"
  keys=$dupes_key
  if [ "${DUPES_TREE_EXPANDED:-0}" = 1 ]; then
    keys="$dupes_key,$expand_keys"
  fi
  ours_press=()
  if [ -n "${PEAK_QUIET:-}" ]; then
    reading=(--quiet "$PEAK_QUIET")
    when="once quiet for ${PEAK_QUIET} s"
    if [ "${DUPES_DURING_PASS:-0}" = 1 ]; then
      ours_press=(--press "$keys" --press-when map)
      visit="sorvik: Duplicates opened ($dupes_key) at once after its map, while its duplicate pass runs"
    else
      ours_press=(--press "$keys" --press-when quiet)
      visit="sorvik: Duplicates opened ($dupes_key) once quiet after its duplicate pass"
    fi
    if [ "${DUPES_TREE_EXPANDED:-0}" = 1 ]; then
      visit+=", then its folder tree opened whole ($expand_keys: Expand All) once quiet again"
    fi
  else
    reading=(--settle "$PEAK_SETTLE")
    when="${PEAK_SETTLE} s after the map"
    visit="sorvik: its map alone (PEAK_SETTLE opens no panel)"
  fi
  for name in "${names[@]}"; do save_ground "$name" "${command[$name]}"; done
  # peak NAME COMMAND...: one run, the program's peak once its work after
  # the map is done (or PEAK_SETTLE seconds after it); ours with the
  # Duplicates panel open as well.
  peak() {
    local name=$1
    shift
    local load press=()
    load=$(cut -d' ' -f1 /proc/loadavg)
    if [ "$name" = sorvik ]; then press=("${ours_press[@]}"); fi
    own_session dbus-run-session -- "$watch" --timeout 300 --ground "$work/ground-$name.ppm" "${reading[@]}" \
      "${press[@]}" -- "$@" >"$work/peak.out" 2>"$work/peak.out.err" || true
    if [ "$round" = warm-up ]; then
      return
    fi
    field() { awk -v f="$1" '$1 == f { print $2 }' "$work/peak.out" | tail -n 1; }
    # The Nth value of a field (one a step of the keys).
    nth() { awk -v f="$1" '$1 == f { print $2 }' "$work/peak.out" | sed -n "$2p"; }
    local map quiet busy kib before shown expanded_shown
    map=$(launch_result "$work/peak.out")
    kib=$(field peak-kib)
    before=$(field peak-kib-before-keys)
    shown=$(nth keys-shown-ms 1)
    expanded_shown=$(nth keys-shown-ms 2)
    quiet=$(field quiet-after-ms)
    busy=$(field busy-after-map-ms)
    case "$map" in
      failed:*) ;;
      *) map="$map ms" ;;
    esac
    case "$quiet" in
      "") quiet="-" ;;
      none) quiet="never (read at the limit)" ;;
      *) quiet="$quiet ms" ;;
    esac
    local mib='{ if (k == "") print "-"; else printf "%.0f MiB (%d KiB)", k / 1024, k }'
    local after_pass with_dupes
    if [ ${#press[@]} -eq 0 ]; then
      after_pass=$(awk -v k="$kib" "BEGIN $mib")
      with_dupes="-"
      judged_kib=$kib
    elif [ "${DUPES_DURING_PASS:-0}" = 1 ]; then
      after_pass="- (opened during the pass)"
      with_dupes=$(awk -v k="$kib" "BEGIN $mib")
      judged_kib=$kib
    else
      after_pass=$(awk -v k="$before" "BEGIN $mib")
      with_dupes=$(awk -v k="$kib" "BEGIN $mib")
      judged_kib=$kib
    fi
    local with_tree="-"
    if [ ${#press[@]} -gt 0 ]; then
      case "$shown" in
        "" | none) with_dupes="failed: Duplicates not shown ($with_dupes)"; judged_kib="" ;;
        *) with_dupes="$with_dupes, shown $shown ms after the key" ;;
      esac
      if [ "${DUPES_TREE_EXPANDED:-0}" = 1 ]; then
        # The panel's peak before the tree was opened whole, then the
        # visit's (the tree's peak) beside it.
        with_dupes=$(awk -v k="$(nth peak-kib-after-keys 1)" "BEGIN $mib")", shown $shown ms after the key"
        with_tree=$(awk -v k="$kib" "BEGIN $mib")
        case "$expanded_shown" in
          "" | none) with_tree="failed: the tree not opened whole ($with_tree)"; judged_kib="" ;;
          *) with_tree="$with_tree, shown $expanded_shown ms after the keys" ;;
        esac
      fi
    fi
    # A failed launch is a failed round: its peak is not judged.
    case "$map" in failed:*) judged_kib="" with_dupes="-" ;; esac
    if [ "${DUPES_TREE_EXPANDED:-0}" = 1 ]; then
      rows+="| $round | $name | $map | ${busy:--} | $quiet | $after_pass | $with_dupes | $with_tree | $load |"$'\n'
    else
      rows+="| $round | $name | $map | ${busy:--} | $quiet | $after_pass | $with_dupes | $load |"$'\n'
    fi
    peaks[$name]+="${judged_kib:--}"$'\n'
    busies[$name]+="${busy:--}"$'\n'
  }
  declare -A peaks busies
  rows=""
  # One round first, read but not counted, as the time mode has: the page
  # cache, the font and icon caches and each program's first-start work.
  round=warm-up
  for name in "${names[@]}"; do
    peak "$name" "${command[$name]}" "$folder"
  done
  for round in $(seq "${RUNS:-3}"); do
    for name in "${names[@]}"; do
      peak "$name" "${command[$name]}" "$folder"
    done
  done
  echo
  echo "$visit; the peers: their map alone"
  echo
  if [ "${DUPES_TREE_EXPANDED:-0}" = 1 ]; then
    echo "| round | program | the map | busy after the map (ours: its duplicate pass) | quiet after the map | VmHWM, ${when} after the map | VmHWM with Duplicates open, ${when} after the key | VmHWM with the folder tree opened whole, ${when} after its keys | load at its start |"
    echo "|---|---|---|---|---|---|---|---|---|"
  else
    echo "| round | program | the map | busy after the map (ours: its duplicate pass) | quiet after the map | VmHWM, ${when} after the map | VmHWM with Duplicates open, ${when} after the key | load at its start |"
    echo "|---|---|---|---|---|---|---|---|"
  fi
  printf '%s' "$rows"
  # A stalled pass, should one come back: a round whose work after the map
  # took more than 3 times the median of the program's other rounds (read
  # to a quarter second: a median under 0.5 s counts as 0.5 s).
  echo
  for name in "${names[@]}"; do
    printf '%s' "${busies[$name]}" | awk -v name="$name" '
      { v[NR] = $1 }
      END {
        for (r = 1; r <= NR; ++r) {
          if (v[r] == "-" || v[r] == "none") { printf "round %d: %s: busy after the map not measured (no map, or it never went quiet)\n", r, name; continue }
          n = 0
          for (o = 1; o <= NR; ++o) if (o != r && v[o] != "-" && v[o] != "none") w[++n] = v[o]
          if (n == 0) continue
          for (i = 2; i <= n; ++i) for (j = i; j > 1 && w[j - 1] > w[j]; --j) { t = w[j]; w[j] = w[j - 1]; w[j - 1] = t }
          m = n % 2 ? w[(n + 1) / 2] : (w[n / 2] + w[n / 2 + 1]) / 2
          if (v[r] > 3 * (m < 500 ? 500 : m))
            printf "round %d: %s: stalled: busy %d ms after the map, over 3 x the median of its other rounds (%d ms)\n", r, name, v[r], m
        }
      }'
  done
  echo "(a round is flagged \"stalled\" when its work after the map took over 3 x the median of the same program's other rounds)"
  # Round by round: sorvik's peak (with Duplicates open where it was opened)
  # over the leanest peer's of the same round, printed to three decimals and
  # judged as it is, unrounded. A round in which ours failed, or no peer was
  # read, is failed and counted.
  echo
  met=0
  for round in $(seq "${RUNS:-3}"); do
    ours_kib=$(printf '%s' "${peaks[sorvik]}" | sed -n "${round}p")
    leanest=""
    leanest_name=""
    for peer in "${names[@]:1}"; do
      kib=$(printf '%s' "${peaks[$peer]:-}" | sed -n "${round}p")
      if [ -n "$kib" ] && [ "$kib" != - ] && { [ -z "$leanest" ] || [ "$kib" -lt "$leanest" ]; }; then
        leanest=$kib
        leanest_name=$peer
      fi
    done
    if [ -z "$ours_kib" ] || [ "$ours_kib" = - ]; then
      echo "round $round: failed: sorvik's peak not read with the visit whole (missed)"
    elif [ -z "$leanest" ]; then
      echo "round $round: failed: no peer showed its map and was read (missed)"
    else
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
  opened=${ours_press[*]:+Duplicates open, }
  if [ -n "$opened" ] && [ "${DUPES_TREE_EXPANDED:-0}" = 1 ]; then opened="Duplicates open and its folder tree opened whole, "; fi
  echo "memory goal (sorvik's peak of the whole visit, ${opened}at most 0.5 of the leanest peer's; each round judged unrounded, a failed round missed): met in $met of ${RUNS:-3} rounds"
  exit 0
fi


# One untimed round (caches, the programs' own first-start work), then the
# rounds in turns. times[NAME] holds one line a round, empty where no map came.
scan_alone >/dev/null
for name in "${names[@]}"; do save_ground "$name" "${command[$name]}"; done
for name in "${names[@]}"; do first_map "$name" "${command[$name]}" "$folder" >/dev/null; done
alone_times=()
loads=()
declare -A times
for _ in $(seq "$runs"); do
  loads+=("$(cut -d' ' -f1 /proc/loadavg)")
  alone_times+=("$(scan_alone)")
  for name in "${names[@]}"; do
    times[$name]+="$(first_map "$name" "${command[$name]}" "$folder")"$'\n'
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
# timed VALUE: VALUE as a number of ms when the launch was timed (its "*"
# dropped), else nothing.
timed() {
  local value=${1%\*}
  if [[ "$value" =~ ^[0-9.]+$ ]]; then echo "$value"; fi
}
round_met=0
firsts=0
for round in $(seq "$runs"); do
  line="| $round | ${loads[round - 1]} | ${alone_times[round - 1]:--} |"
  best=""
  for name in "${names[@]}"; do
    value=$(printf '%s' "${times[$name]}" | sed -n "${round}p")
    case "$value" in *\*) firsts=$((firsts + 1)) ;; esac
    line+=" ${value:-failed: no output} |"
    value=$(timed "$value")
    if [ "$name" != sorvik ] && [ -n "$value" ] &&
      { [ -z "$best" ] || awk -v a="$value" -v b="$best" 'BEGIN { exit !(a < b) }'; }; then
      best=$value
    fi
  done
  ours_round=$(timed "$(printf '%s' "${times[sorvik]}" | sed -n "${round}p")")
  if [ -z "$ours_round" ]; then
    line+=" failed: sorvik not timed (missed) |"
  elif [ -z "$best" ]; then
    line+=" failed: no peer timed (missed) |"
  else
    line+=" $(awk -v a="$ours_round" -v b="$best" 'BEGIN { printf "%.3f (%s)", a / b, a / b <= 0.5 ? "met" : "missed" }') |"
    if awk -v a="$ours_round" -v b="$best" 'BEGIN { exit !(a / b <= 0.5) }'; then round_met=$((round_met + 1)); fi
  fi
  echo "$line"
done
echo
echo "sorvik over the fastest peer of each round, each judged unrounded: met in $round_met of $runs rounds (a failed round counts, missed)"
if [ "$firsts" -gt 0 ]; then
  echo "*: the map was the program's first painted picture, timed at it (told from its picture of an empty folder; sorvik-first-map --help)"
fi

# Round by round: sorvik less the scan alone, and sorvik over the fastest
# peer of the same round (the peers' medians decide which is the fastest).
# Each round's value as a number, "-" where the launch failed.
mapfile -t ours_of < <(printf '%s' "${times[sorvik]}" | while IFS= read -r value; do v=$(timed "$value"); echo "${v:--}"; done)
echo
printf '%s\n' "${ours_of[@]}" | paste -d' ' - <(printf '%s\n' "${alone_times[@]}") |
  awk '$1 == "-" || $2 == "" { failed++; next } { print $1 - $2 } END { print "failed", failed + 0 }' | sort -n |
  awk -v all="$runs" '$1 == "failed" { failed = $2; next } { v[++n] = $1 }
    END { if (n) printf "sorvik less the scan alone, round by round: median %.0f ms (min %.0f, max %.0f; goal 100 at most)", v[int((n + 1) / 2)], v[1], v[n]
          else printf "sorvik less the scan alone: no round timed"
          if (failed) printf "; %d of %d rounds failed", failed, all
          printf "\n" }'
fastest=""
fastest_median=""
for name in "${names[@]:1}"; do
  m=$(printf '%s' "${times[$name]}" | tr -d '*' | awk '/^[0-9.]+$/' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
  if [ -n "$m" ] && { [ -z "$fastest_median" ] || awk -v a="$m" -v b="$fastest_median" 'BEGIN { exit !(a < b) }'; }; then
    fastest=$name
    fastest_median=$m
  fi
done
if [ -n "$fastest" ]; then
  mapfile -t peer_of < <(printf '%s' "${times[$fastest]}" | while IFS= read -r value; do v=$(timed "$value"); echo "${v:--}"; done)
  printf '%s\n' "${ours_of[@]}" | paste -d' ' - <(printf '%s\n' "${peer_of[@]}") |
    awk '$1 == "-" || $2 == "-" || !($2 > 0) { print "failed"; next } { print $1 / $2 }' | sort -n |
    awk -v peer="$fastest" -v all="$runs" '$1 == "failed" { failed++; next } { v[++n] = $1; met += $1 <= 0.5 }
      END { if (n) printf "sorvik over %s (the fastest peer), round by round: median %.3f (min %.3f, max %.3f); goal 0.5 at most, each round judged unrounded", peer, v[int((n + 1) / 2)], v[1], v[n]
            else printf "sorvik over %s (the fastest peer): no round timed", peer
            printf ": met in %d of %d rounds", met, all
            if (failed) printf " (%d failed, counted as missed)", failed
            printf "\n" }'
else
  echo "sorvik over the fastest peer: no peer was timed in any round (every round failed)"
fi

echo
echo "sorvik, the window's own map, driven through the X test extension ($runs runs of ${ROUNDS:-5} rounds each):"
all=()
alone=()
for _ in $(seq "$runs"); do
  # The scan alone, in turn with the window's run (exit status 1 when some
  # entries could not be read: its time stands).
  alone+=("$("$scan" "$folder" 2>/dev/null | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' || true)")
  own_session dbus-run-session -- "$drill" --rounds "${ROUNDS:-5}" -- "$ours" --map-marks "$folder" \
    >"$work/drill.out" 2>"$work/drill.err" || {
    echo "sorvik-map-drill failed: $(cat "$work/drill.err")"
  }
  all+=("$(cat "$work/drill.out")")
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
