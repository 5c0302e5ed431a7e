#!/usr/bin/env bash
# bench/scan-compare.sh FOLDER: a full scan of FOLDER by sorvik-scan against
# gdu, ncdu and du on the same tree in one run: wall time with a warm cache
# (hyperfine, several runs) and peak memory (/usr/bin/time -v), as a table
# with ratios against sorvik-scan. Make a generated tree first with
#   build/release/bench/sorvik-make-tree --seed 7 --files 300000 /tmp/sorvik-bench/tree-300k
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:?usage: bench/scan-compare.sh FOLDER}
runs=${RUNS:-10}

scripts/install-deps bench
cmake --preset release >/dev/null
cmake --build --preset release --target sorvik-scan sorvik-make-tree --parallel "$(nproc)" >/dev/null
scan=$PWD/build/release/bench/sorvik-scan

names=("sorvik-scan" "gdu" "ncdu" "du")
commands=("$scan $folder" "gdu -n -p -x $folder" "ncdu -x -o /dev/null $folder" "du -sx $folder")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine --warmup 3 --runs "$runs" --export-json "$work/times.json" --style none \
  "${commands[@]}" >/dev/null 2>&1

for index in "${!commands[@]}"; do
  peak=0
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$work/time.txt" ${commands[$index]} >/dev/null 2>&1 || true
    kb=$(awk '/Maximum resident/ {print $6}' "$work/time.txt")
    kb=${kb:-0}
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$peak" >"$work/memory.$index"
done

echo "folder: $folder   cores: $(nproc)   runs: $runs (warm cache)"
echo "sorvik-scan: $($scan "$folder")"
python3 - "$work" "${names[@]}" <<'PY'
import json, sys
work, names = sys.argv[1], sys.argv[2:]
results = json.load(open(f"{work}/times.json"))["results"]
medians = [r["median"] for r in results]
memory = [int(open(f"{work}/memory.{i}").read()) for i in range(len(names))]
print(f"| tool | median wall | mean ± σ | wall ÷ sorvik-scan | peak memory | memory ÷ sorvik-scan |")
print(f"|---|---:|---:|---:|---:|---:|")
for name, r, median, kb in zip(names, results, medians, memory):
    print(f"| {name} | {median*1000:.0f} ms | {r['mean']*1000:.0f} ± {r['stddev']*1000:.0f} ms | "
          f"{median/medians[0]:.2f} | {kb/1024:.0f} MiB | {kb/memory[0]:.2f} |")
PY
