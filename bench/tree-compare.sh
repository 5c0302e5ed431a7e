#!/usr/bin/env bash
# bench/tree-compare.sh [FOLDER]: the size tree at ten million entries. A full
# scan of a regular tree of empty files (9,834,496 files in 178,809 folders:
# four levels of 56 folders, 56 files in each folder of the last level) by
# sorvik-scan against gdu and du: wall time with a warm cache (hyperfine, a
# few runs: each takes seconds) and peak memory (/usr/bin/time -v), as a
# table with ratios against gdu. The tree costs inodes, not bytes: it is made
# with sorvik-make-tree --empty --fanout 56 when FOLDER does not exist yet
# (after a check that the file system has the inodes to spare), and removed
# again afterwards unless KEEP_TREE=1. BUILD_DIR names a configured release
# build to use instead of the release preset.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-/tmp/sorvik-bench/tree-empty-56}
runs=${RUNS:-3}
fanout=${FANOUT:-56}

scripts/install-deps bench
if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
else
  cmake --preset release >/dev/null
  build=build/release
fi
# A build named from the checkout (the default) or anywhere (an absolute path).
case $build in /*) ;; *) build=$PWD/$build ;; esac
cmake --build "$build" --target sorvik-scan sorvik-make-tree --parallel "$(nproc)" >/dev/null
scan=$build/bench/sorvik-scan

made=0
if [ ! -d "$folder" ]; then
  parent=$(dirname "$folder")
  mkdir -p "$parent"
  needed=$(( fanout ** 4 + fanout ** 3 + fanout ** 2 + fanout + 1 ))
  free=$(df --output=iavail "$parent" | tail -1 | tr -d ' ')
  if [ "$free" -lt $(( needed + needed / 10 )) ]; then
    echo "tree-compare: $parent has $free free inodes; the tree needs $needed" >&2
    exit 1
  fi
  echo "making $folder ($needed entries)"
  "$build/bench/sorvik-make-tree" --empty --fanout "$fanout" "$folder"
  made=1
fi

work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if [ "$made" = 1 ] && [ "${KEEP_TREE:-0}" != 1 ]; then
    echo "removing $folder"
    rm -rf "$folder"
  fi
}
trap cleanup EXIT

names=("sorvik-scan" "gdu" "du")
commands=("$scan $folder" "gdu -n -p -x $folder" "du -sx $folder")

hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" --style none \
  "${commands[@]}" >/dev/null 2>&1

for index in "${!commands[@]}"; do
  /usr/bin/time -v -o "$work/time.txt" ${commands[$index]} >/dev/null 2>&1 || true
  kb=$(awk '/Maximum resident/ {print $6}' "$work/time.txt")
  echo "${kb:-0}" >"$work/memory.$index"
done

line=$($scan "$folder")
echo "folder: $folder   cores: $(nproc)   runs: $runs (warm cache)   $(date -u +%Y-%m-%d)"
echo "sorvik-scan: $line"
python3 - "$work" "$line" "${names[@]}" <<'PY'
import json, re, sys
work, line, names = sys.argv[1], sys.argv[2], sys.argv[3:]
nodes = int(re.search(r"nodes=(\d+)", line).group(1))
results = json.load(open(f"{work}/times.json"))["results"]
medians = [r["median"] for r in results]
memory = [int(open(f"{work}/memory.{i}").read()) for i in range(len(names))]
peer = names.index("gdu")
print("| tool | median wall | mean ± σ | wall ÷ gdu | peak memory | memory ÷ gdu |")
print("|---|---:|---:|---:|---:|---:|")
for name, r, median, kb in zip(names, results, medians, memory):
    print(f"| {name} | {median:.2f} s | {r['mean']:.2f} ± {r['stddev']:.2f} s | "
          f"{median/medians[peer]:.2f} | {kb*1024/1e6:,.0f} MB | {kb/memory[peer]:.2f} |")
print(f"sorvik-scan peak: {memory[0]*1024/nodes:.0f} bytes per node of the tree ({nodes:,} nodes)")
PY
