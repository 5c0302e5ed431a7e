#!/usr/bin/env bash
# bench/junk-compare.sh HOME
#
# Times the system-junk scan (sorvik-junk, Linux profile) of a generated
# home against `du -s` of the same cache folders (the lower bound: it only
# sums sizes) and `bleachbit --preview` of its cache cleaners (a peer tool
# listing what it would delete), warm cache, with hyperfine. HOME is made
# with sorvik-make-caches (seed 17, 200 application folders, 200,000 files)
# when it holds no ".cache" yet. The three totals are printed first: the
# scan counts file blocks, du adds the folders' own blocks, bleachbit
# rounds to its own units.
# Environment: RUNS (default 10; bleachbit gets RUNS / 2, at least 3),
# BIN (a folder with sorvik-junk and sorvik-make-caches already built;
# otherwise the release preset is built).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ]; then
  echo "usage: bench/junk-compare.sh HOME" >&2
  exit 2
fi
home=$1
runs=${RUNS:-10}
slow_runs=$(( runs / 2 > 3 ? runs / 2 : 3 ))

scripts/install-deps bench
if [ -z "${BIN:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target sorvik-junk sorvik-make-caches --parallel "$(nproc)" >/dev/null
  BIN=$PWD/build/release/bench
fi
if [ ! -d "$home/.cache" ]; then
  "$BIN/sorvik-make-caches" --seed 17 --apps 200 --files 200000 "$home"
fi
home=$(realpath "$home")

# bleachbit reads HOME and XDG_CACHE_HOME; every cleaner whose option is a
# cache is asked, as a user choosing "caches" would.
cleaners=$(bleachbit --list 2>/dev/null | grep -i '\.cache$' | tr '\n' ' ')
bleachbit_command="env HOME=$home XDG_CACHE_HOME=$home/.cache bleachbit --preview $cleaners"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "home: $home ($(ls "$home/.cache" | wc -l) application folders, $(find "$home/.cache" -type f | wc -l) files)"
echo "cores: $(nproc)   runs: $runs (bleachbit $slow_runs), warm cache"
echo "sorvik-junk: $("$BIN/sorvik-junk" "$home" | tail -n 1)"
echo "du -s -B1:   $(du -s -B1 "$home"/.cache/* | awk '{s += $1} END {print s}') bytes (folders' own blocks included)"
echo "bleachbit:   $($bleachbit_command 2>/dev/null | grep -E '^(Disk space|Files)' | tr '\n' ' ')"

hyperfine --warmup 2 --runs "$runs" --export-json "$work/fast.json" --style none \
  "$BIN/sorvik-junk $home" "du -s $home/.cache/*" >/dev/null 2>&1
hyperfine --warmup 1 --runs "$slow_runs" --export-json "$work/slow.json" --style none \
  "$bleachbit_command" >/dev/null 2>&1

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
results = json.load(open(f"{work}/fast.json"))["results"] + json.load(open(f"{work}/slow.json"))["results"]
names = ["sorvik-junk", "du -s (same folders)", "bleachbit --preview (cache cleaners)"]
du = results[1]["median"]
print("| tool | median wall | mean ± σ | wall ÷ du -s |")
print("|---|---:|---:|---:|")
for name, r in zip(names, results):
    print(f"| {name} | {r['median']*1000:.0f} ms | {r['mean']*1000:.0f} ± {r['stddev']*1000:.0f} ms | {r['median']/du:.2f} |")
PY
